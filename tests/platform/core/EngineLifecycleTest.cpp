/*
 * Drives an engine frame by frame and checks which component hooks run, and in what order.
 * Recorder components write a line to a shared journal for the hooks they receive, and can run a
 * test's own action from inside one; the tests then compare the journal with the expected lines.
 * Destroying objects and loading scenes take effect at the end of a frame, so those tests check
 * the state around runFrame(). Other tests cover type lookups, templates and references that empty
 * when their target is freed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "Recorder.h"
#include "tests/FrameStep.h"

namespace ds::test {

DS_DEFINE_COMPONENT(Recorder, Component)

// A small hierarchy for type lookups: a base, one kind derived from it, one unrelated.
class Vehicle : public Component {
    DS_COMPONENT(Vehicle)
};
class Truck : public Vehicle {
    DS_COMPONENT(Truck)
};
class Signpost : public Component {
    DS_COMPONENT(Signpost)
};
DS_DEFINE_COMPONENT(Vehicle, Component)
DS_DEFINE_COMPONENT(Truck, Vehicle)
DS_DEFINE_COMPONENT(Signpost, Component)

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

struct World {
    std::vector<std::string> journal;  // before the engine: teardown hooks write to it
    Engine engine;

    // Outside a batch the create and enable lines are already in the journal when this returns.
    // Tests that care only about later hooks clear it first.
    Recorder& make(const std::string& name, SceneObject* parent = nullptr) {
        return engine.createObject(name, parent).addComponent<Recorder>(journal);
    }
    // Hooks that fire every frame would drown the interesting ones; keep a test's own choice.
    std::vector<std::string> without(std::initializer_list<std::string_view> hooks) const {
        std::vector<std::string> out;
        for (const auto& line : journal) {
            // Matches by substring, so Frame drops onFrame and onLateFrame alike; an object whose
            // name contains the text would vanish too.
            if (std::none_of(hooks.begin(), hooks.end(),
                             [&](std::string_view h) { return line.find(h) != std::string::npos; })) {
                out.push_back(line);
            }
        }
        return out;
    }
};

struct LifecycleFixture : testing::Test, World {};

// Each row sets up a situation, runs one frame and lists the hooks it must produce, in order.
// The physics hook is left out: one 1/60 s frame runs no physics step (that has its own test).
TEST_F(LifecycleFixture, HookSequences) {
    // setup works on the World it is handed, not on the fixture's, and its hooks before the frame
    // count as well unless it clears the journal.
    struct Row {
        const char* name;
        std::function<void(World&)> setup;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"made outside a batch: create and enable at once, start before the first frame",
         [](World& f) { f.make("a"); },
         {"a:onCreate", "a:onEnable", "a:onStart", "a:onFrame", "a:onLateFrame"}},
        {"a batch defers create/enable until it ends, then runs them in creation order",
         [](World& f) {
             // Ends with the lambda, after the marker line is written, which is why the marker
             // comes first in the expected list.
             Engine::ConstructionBatch batch(f.engine);
             f.make("a");
             f.make("b");
             f.journal.push_back("batch ends");
         },
         {"batch ends", "a:onCreate", "a:onEnable", "b:onCreate", "b:onEnable", "a:onStart", "b:onStart",
          "a:onFrame", "b:onFrame", "a:onLateFrame", "b:onLateFrame"}},
        {"on an inactive object: nothing until it is activated",
         [](World& f) {
             SceneObject& o = f.engine.createObject("a");
             // Has to come before the component is added: on an active object onCreate and
             // onEnable would run at once.
             o.setActive(false);
             o.addComponent<Recorder>(f.journal);
         },
         {}},
        {"disabled before the frame: created, never enabled or started",
         [](World& f) { f.make("a").setEnabled(false); },
         {"a:onCreate", "a:onEnable", "a:onDisable"}},
        {"disable and enable again within a frame: both hooks, and its frame still runs",
         [](World& f) {
             Recorder& a = f.make("a");
             Recorder& b = f.make("b");
             // a was made first, so its onFrame runs before b's and b has yet to have its turn in
             // this frame.
             a.atFrame = [&b] {
                 b.setEnabled(false);
                 b.setEnabled(true);
             };
             f.journal.clear();
         },
         {"a:onStart", "b:onStart", "a:onFrame", "b:onDisable", "b:onEnable", "b:onFrame", "a:onLateFrame",
          "b:onLateFrame"}},
        {"destroyed during another's frame: no more callbacks, teardown at the end of the frame",
         [](World& f) {
             Recorder& a = f.make("a");
             Recorder& b = f.make("b");
             // b is due after a in the same frame. Its onFrame is skipped and the lookup misses it
             // at once, but onDisable and onDestroy wait until the late-frame hooks are done.
             a.atFrame = [&f, &b] {
                 f.engine.destroy(b.object());
                 f.journal.push_back(f.engine.findActiveObject("b") ? "b still found" : "b not found");
             };
             f.journal.clear();
         },
         {"a:onStart", "b:onStart", "a:onFrame", "b not found", "a:onLateFrame", "b:onDisable", "b:onDestroy"}},
        {"made during another's frame: starts in the next frame, not this one",
         [](World& f) {
             Recorder& a = f.make("a");
             a.atFrame = [&f, &a] {
                 a.atFrame = nullptr;
                 f.make("late");
             };
             f.journal.clear();
         },
         {"a:onStart", "a:onFrame", "late:onCreate", "late:onEnable", "a:onLateFrame"}},
        {"starts run in creation order even when enabled in the other order",
         [](World& f) {
             Recorder& first = f.make("first");
             // Turned off and on again so that second is enabled before first, the reverse of the
             // order they were made in.
             first.setEnabled(false);
             f.make("second");
             first.setEnabled(true);
             f.journal.clear();
         },
         {"first:onStart", "second:onStart", "first:onFrame", "second:onFrame", "first:onLateFrame",
          "second:onLateFrame"}},
        {"a child activated with its parent: parent's hooks first",
         [](World& f) {
             SceneObject& parent = f.engine.createObject("p");
             parent.setActive(false);
             SceneObject& child = f.engine.createObject("c", &parent);
             // The child's component is added before the parent's. Activation walks down from the
             // parent, giving p then c, while start and frame hooks follow the order the
             // components were added, giving c then p.
             child.addComponent<Recorder>(f.journal);
             parent.addComponent<Recorder>(f.journal);
             parent.setActive(true);
         },
         {"p:onCreate", "p:onEnable", "c:onCreate", "c:onEnable", "c:onStart", "p:onStart", "c:onFrame", "p:onFrame",
          "c:onLateFrame", "p:onLateFrame"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World f;
        row.setup(f);
        f.engine.runFrame(kFrame);
        EXPECT_THAT(f.without({"onPhysicsStep"}), ElementsAreArray(row.expected));
    }
}

TEST_F(LifecycleFixture, ActivationRunsHooksBeforeReturningAndLookupsSeeIt) {
    SceneObject& o = engine.createObject("a");
    o.setActive(false);
    o.addComponent<Recorder>(journal);
    EXPECT_EQ(engine.findObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(engine.findObjectOfType<Recorder>({.includeInactive = true}), nullptr);

    o.setActive(true);
    EXPECT_THAT(journal, ElementsAre("a:onCreate", "a:onEnable"));
    EXPECT_NE(engine.findObjectOfType<Recorder>(), nullptr);

    o.setActive(false);
    EXPECT_THAT(journal, ElementsAre("a:onCreate", "a:onEnable", "a:onDisable"));
}

// 0.05 s holds two whole steps of 0.02 s. The component made in the first gets its create and
// enable there, but steps only reach started components and starts wait until the steps are over,
// so it misses the second and joins in at onFrame.
TEST_F(LifecycleFixture, ComponentMadeDuringPhysicsStepStartsBeforeTheFrameWithoutStepping) {
    Recorder& a = make("a");
    a.atPhysicsStep = [this, &a] {
        a.atPhysicsStep = nullptr;
        make("made");
    };
    journal.clear();
    // 0.05 s: two physics steps in one frame.
    engine.runFrame(0.05f);
    EXPECT_THAT(journal, ElementsAre("a:onStart", "a:onPhysicsStep", "made:onCreate", "made:onEnable",
                                     "a:onPhysicsStep", "made:onStart", "a:onFrame", "made:onFrame",
                                     "a:onLateFrame", "made:onLateFrame"));
}

TEST_F(LifecycleFixture, PhysicsStepsFollowScaledTime) {
    int steps = 0;
    make("a").atPhysicsStep = [&steps] { ++steps; };
    // Sixty frames of 1/60 s are one second, or 50 steps. At time scale 0 the count stands still,
    // and at 0.5 the same frames add 25.
    for (int i = 0; i < 60; ++i) engine.runFrame(kFrame);
    EXPECT_EQ(steps, 50);  // one second at 0.02 s
    engine.time().setTimeScale(0.0f);
    for (int i = 0; i < 60; ++i) engine.runFrame(kFrame);
    EXPECT_EQ(steps, 50);
    engine.time().setTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) engine.runFrame(kFrame);
    EXPECT_EQ(steps, 75);
}

TEST_F(LifecycleFixture, DestroyingOneComponentLeavesTheRestOfTheObject) {
    SceneObject& o = engine.createObject("a");
    Recorder& first = o.addComponent<Recorder>(journal);
    Recorder& second = o.addComponent<Recorder>(journal);
    // These references do not keep their components alive: each turns false once its target is
    // freed.
    Ref<Recorder> firstRef = first;
    Ref<Recorder> secondRef = second;
    engine.runFrame(kFrame);
    engine.destroy(first);
    EXPECT_EQ(o.getComponent<Recorder>(), &second);  // lookups skip it at once
    EXPECT_TRUE(firstRef);                            // freed only at the end of the frame
    engine.runFrame(kFrame);
    EXPECT_FALSE(firstRef);
    EXPECT_TRUE(secondRef);
    EXPECT_EQ(o.components().size(), 1u);
}

// Lookups remember per type what each component type is; the answers must stay those of a
// cast whichever order the types are first met in.
TEST_F(LifecycleFixture, TypeLookupsFindBasesAndSkipOtherTypesInAnyOrder) {
    SceneObject& post = engine.createObject("post");
    Signpost& sign = post.addComponent<Signpost>();
    SceneObject& truck = engine.createObject("truck");
    Truck& lorry = truck.addComponent<Truck>();
    SceneObject& car = engine.createObject("car", &truck);
    Vehicle& plain = car.addComponent<Vehicle>();
    for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what the first learnt
        EXPECT_EQ(post.getComponent<Vehicle>(), nullptr);
        EXPECT_EQ(post.getComponent<Signpost>(), &sign);
        EXPECT_EQ(truck.getComponent<Vehicle>(), &lorry);
        EXPECT_EQ(truck.getComponent<Signpost>(), nullptr);
        EXPECT_EQ(car.getComponent<Truck>(), nullptr);
        EXPECT_EQ(car.getComponent<Vehicle>(), &plain);
        EXPECT_EQ(car.getComponentInParent<Truck>(), &lorry);
        // The truck's own component counts too: the Truck and the child's Vehicle make 2.
        EXPECT_EQ(truck.getComponentsInChildren<Vehicle>().size(), 2u);
        EXPECT_EQ(engine.findObjectOfType<Truck>(), &lorry);
        EXPECT_EQ(engine.findObjectsOfType<Vehicle>().size(), 2u);
    }
}

// Kinds enough that the type checks' few quick slots are shared: every answer must still be the
// one the cast gives, asked in any order and again.
template <int N>
struct VehicleKind : Vehicle {};
// Each N gives a distinct C++ type with no component declaration of its own, so the checks have to
// place it by its base.
template <int N>
struct SignKind : Signpost {};

template <int... N>
void expectTypeChecksOfManyKinds(std::integer_sequence<int, N...>) {
    // One object per kind, owned by these arrays. The checks below are EXPECTs, which carry on
    // after a failure, so the deletes at the end are reached.
    const Vehicle* vehicles[] = {new VehicleKind<N>()...};
    const Signpost* signs[] = {new SignKind<N>()...};
    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t i = 0; i < sizeof...(N); ++i) {
            // The middle pass runs backwards and the others stride by 7: 0, 7, 14, 21, 28, 35, 2
            // and so on. This meets every kind once only while the number of kinds is not a
            // multiple of 7, as with 40.
            const std::size_t k = pass == 1 ? sizeof...(N) - 1 - i : (i * 7) % sizeof...(N);
            EXPECT_TRUE(isComponentOf<Vehicle>(*vehicles[k])) << k;
            EXPECT_FALSE(isComponentOf<Signpost>(*vehicles[k])) << k;
            EXPECT_FALSE(isComponentOf<Truck>(*vehicles[k])) << k;
            EXPECT_TRUE(isComponentOf<Signpost>(*signs[k])) << k;
            EXPECT_FALSE(isComponentOf<Vehicle>(*signs[k])) << k;
        }
    }
    for (const auto* v : vehicles) delete v;
    for (const auto* s : signs) delete s;
}

TEST(TypeCheckTest, ManyKindsAnswerAsTheCastDoes) {
    expectTypeChecksOfManyKinds(std::make_integer_sequence<int, 40>{});
}

TEST_F(LifecycleFixture, TeardownMayDestroyMore) {
    Recorder& a = make("a");
    Recorder& b = make("b");
    Ref<Recorder> bRef = b;
    // Runs inside a's teardown at the end of the frame. b has to be torn down and freed in that
    // same frame, as just one is run after a is destroyed.
    a.atDestroy = [this, &b] { engine.destroy(b.object()); };
    engine.runFrame(kFrame);
    engine.destroy(a.object());
    engine.runFrame(kFrame);
    EXPECT_FALSE(bRef);
    EXPECT_TRUE(engine.allObjects().empty());
}

TEST_F(LifecycleFixture, LookupsReturnCreationOrderAndHonourOptions) {
    Recorder& a = make("a");
    Recorder& b = make("b");
    Recorder& c = make("c");
    // One component is disabled and another sits on an inactive object, so each option can be seen
    // to let in its own: b needs includeDisabled, and c is still missing until includeInactive is
    // given.
    b.setEnabled(false);
    c.object().setActive(false);
    EXPECT_THAT(engine.findObjectsOfType<Recorder>(), ElementsAre(&a));
    EXPECT_THAT(engine.findObjectsOfType<Recorder>({.includeDisabled = true}), ElementsAre(&a, &b));
    EXPECT_THAT(engine.findObjectsOfType<Recorder>({.includeDisabled = true, .includeInactive = true}),
                ElementsAre(&a, &b, &c));
    EXPECT_EQ(engine.findComponents(Recorder::staticType()).size(), 1u);

    a.object().setTag("Player");
    EXPECT_EQ(engine.findWithTag("Player"), &a.object());
    engine.destroy(a.object());
    EXPECT_EQ(engine.findWithTag("Player"), nullptr);
}

TEST_F(LifecycleFixture, TemplatesAreWiredBeforeTheirHooksRun) {
    std::string seenAtCreate;
    // Hooks wait until the builder has returned, so onCreate sees the tag even though it is set
    // after the component was added.
    const Template& car = engine.templates().add("Car", [&](Scene& scene) -> SceneObject& {
        SceneObject& root = scene.createObject("Car");
        Recorder& r = root.addComponent<Recorder>(journal);
        r.atCreate = [&root, &seenAtCreate] { seenAtCreate = root.tag(); };
        root.setTag("Player");  // set after the component: still in place when onCreate runs
        root.transform().setLocalPosition({0.0f, 1.0f, 0.0f});
        return root;
    });
    SceneObject& own = engine.instantiate(car);
    EXPECT_EQ(seenAtCreate, "Player");
    EXPECT_EQ(own.transform().position(), Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_THAT(journal, ElementsAre("Car:onCreate", "Car:onEnable"));

    SceneObject& placed = engine.instantiate(car, Vec3(5.0f, 0.0f, 2.0f), quatFromEulerDegrees({0, 90, 0}));
    // The position given here replaces the template's (0, 1, 0) and is not added to it, or y would
    // be 1.
    EXPECT_EQ(placed.transform().position(), Vec3(5.0f, 0.0f, 2.0f));
    EXPECT_NEAR(placed.transform().eulerAngles().y, 90.0f, 1e-3f);
}

struct SceneFixture : LifecycleFixture {
    SceneFixture() {
        // The builders run at load time, not here; each scene can then be asked for by index or by
        // name.
        engine.registerScene(0, "First", [this](Scene& s) {
            s.createObject("one").addComponent<Recorder>(journal);
        });
        engine.registerScene(1, "Second", [this](Scene& s) {
            s.createObject("two").addComponent<Recorder>(journal);
        });
    }
};

TEST_F(SceneFixture, LoadReplacesTheSceneAtTheEndOfTheFrame) {
    ASSERT_TRUE(engine.loadScene(0));
    EXPECT_EQ(engine.activeScene().buildIndex(), -1);  // not before the frame ends
    engine.runFrame(kFrame);
    EXPECT_EQ(engine.activeScene().name(), "First");
    // The scene is built after the frame's hooks have run, so its component is created and enabled
    // but starts only in the next frame.
    EXPECT_THAT(journal, ElementsAre("one:onCreate", "one:onEnable"));

    journal.clear();
    ASSERT_TRUE(engine.loadScene("Second"));
    engine.runFrame(kFrame);
    EXPECT_THAT(without({"Frame", "Step"}), ElementsAre("one:onStart", "one:onDisable", "one:onDestroy", "two:onCreate",
                                              "two:onEnable"));
    EXPECT_EQ(engine.activeScene().buildIndex(), 1);

    // An unknown index or name is refused at once and leaves no load waiting.
    EXPECT_FALSE(engine.loadScene(7));
    EXPECT_FALSE(engine.loadScene("Nowhere"));
    EXPECT_FALSE(engine.sceneLoadPending());
}

// Systems hear of a load twice: once the old scene is gone (nothing of it left to find) and once
// the new one is built.
TEST_F(SceneFixture, SystemsHearTheOldSceneClearedBeforeTheNewOneIsBuilt) {
    struct Listener final : EngineSystem {
        // Writes to the same journal as the components, so the system's calls can be ordered
        // against their hooks.
        std::vector<std::string>& journal;
        explicit Listener(std::vector<std::string>& j) : journal(j) {}
        void sceneCleared(Engine& e) override {
            journal.push_back(e.allObjects().empty() ? "cleared" : "cleared with objects left");
        }
        void sceneLoaded(Engine&, Scene& s) override { journal.push_back("loaded " + s.name()); }
    } listener(journal);
    engine.addSystem(listener);
    ASSERT_TRUE(engine.loadScene(0));
    engine.runFrame(kFrame);
    journal.clear();
    ASSERT_TRUE(engine.loadScene(1));
    engine.runFrame(kFrame);
    // The listener is a local and goes before the fixture's engine does, so the engine must let go
    // of it first.
    engine.removeSystem(listener);
    EXPECT_THAT(without({"Frame", "Step"}), ElementsAre("one:onStart", "one:onDisable", "one:onDestroy", "cleared",
                                                        "two:onCreate", "two:onEnable", "loaded Second"));
}

TEST_F(SceneFixture, WeakRefsEmptyAfterLoadExceptForKeptObjects) {
    ASSERT_TRUE(engine.loadScene(0));
    engine.runFrame(kFrame);
    Ref<SceneObject> plain = engine.findActiveObject("one");
    SceneObject& keptObject = engine.createObject("kept");
    Recorder& kept = keptObject.addComponent<Recorder>(journal);
    // Without this the object would be torn down with the scene it was made in.
    engine.keepAcrossLoads(keptObject);
    Ref<Recorder> keptRef = kept;

    ASSERT_TRUE(engine.loadScene(1));
    engine.runFrame(kFrame);
    EXPECT_FALSE(plain);
    ASSERT_TRUE(keptRef);
    EXPECT_EQ(engine.findActiveObject("kept"), &keptObject);
    EXPECT_NE(engine.findActiveObject("two"), nullptr);
}

TEST_F(SceneFixture, ObjectsMadeWhileTheSceneUnloadsGoWithIt) {
    ASSERT_TRUE(engine.loadScene(0));
    engine.runFrame(kFrame);
    Ref<SceneObject> straggler;
    // Makes an object while the old scene's components are being destroyed, after the unload has
    // begun; the reference shows whether it was freed.
    engine.findObjectOfType<Recorder>()->atDestroy = [&] { straggler = engine.createObject("straggler"); };
    ASSERT_TRUE(engine.loadScene(1));
    engine.runFrame(kFrame);
    EXPECT_FALSE(straggler);
    EXPECT_EQ(engine.findActiveObject("straggler"), nullptr);
    for (SceneObject* o : engine.allObjects()) EXPECT_NE(o->name(), "straggler");
}

TEST_F(SceneFixture, BackgroundLoadCompletesOnALaterFrame) {
    SceneLoadProgress progress;
    Recorder& asker = make("asker");
    asker.atFrame = [&] {
        asker.atFrame = nullptr;
        progress = engine.loadSceneAsync("Second");
    };
    engine.runFrame(kFrame);
    // A plain loadScene() would have swapped the scene at the end of this frame; the background
    // load needs one more.
    EXPECT_FALSE(progress.isDone());
    EXPECT_EQ(engine.activeScene().buildIndex(), -1);
    engine.runFrame(kFrame);
    EXPECT_TRUE(progress.isDone());
    EXPECT_EQ(engine.activeScene().name(), "Second");
}

}  // namespace
}  // namespace ds::test
