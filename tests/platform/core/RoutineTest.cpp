/*
 * Checks at which point of a frame routines resume, how their waits follow game time, and what
 * ends them early. Waiter logs around its waits into its own list, while FrameJournal objects
 * share one journal so that order across objects can be compared. A test calls a coroutine method,
 * hands the Routine it returns to startRoutine, runs frames and compares the log. The engine's
 * count of active routines shows whether an ended one was really dropped.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "tests/FrameStep.h"

namespace ds::test {

/// Writes a line before and after each wait of a routine, so a test sees when it resumes.
class Waiter : public Component {
    DS_COMPONENT(Waiter)
public:
    std::vector<std::string> lines;

    // The frame count is read after the wait, so "after 0 @30" means that the routine resumed
    // during the thirtieth frame.
    Routine waitSeconds(double seconds, int times) {
        for (int i = 0; i < times; ++i) {
            lines.push_back("before " + std::to_string(i));
            co_await WaitSeconds{seconds};
            lines.push_back("after " + std::to_string(i) + " @" + std::to_string(engine().time().frameCount()));
        }
    }
    Routine waitFrames(int times) {
        for (int i = 0; i < times; ++i) {
            co_await NextFrame{};
            lines.push_back("frame " + std::to_string(engine().time().frameCount()));
        }
    }
    // Runs inside startRoutine, so the stop arrives while this coroutine is still executing. It
    // must end at the following wait, and "never" would show that it was resumed.
    Routine stopSelfThenWait() {
        lines.push_back("stopping");
        stopAllRoutines();
        co_await NextFrame{};
        lines.push_back("never");
    }
    // Deactivating the object ends its routines, but the current turn still runs on to the next
    // co_await.
    Routine deactivateOwnObject() {
        co_await NextFrame{};
        object().setActive(false);
        lines.push_back("still running this turn");
        co_await NextFrame{};
        lines.push_back("never");
    }
};

DS_DEFINE_COMPONENT(Waiter, Component)

/// Writes its per-frame hooks and its routine's resumptions into a shared journal.
class FrameJournal : public Component {
    DS_COMPONENT(FrameJournal)
public:
    // Not owned. Set it before the first frame, since note() writes through it without a check.
    std::vector<std::string>* journal = nullptr;

    // A wait of zero seconds still gives up the turn, so the second note lands one frame after the
    // first.
    Routine waits() {
        co_await NextFrame{};
        note("routine after a frame");
        co_await WaitSeconds{0.0};
        note("routine after 0 s");
    }

protected:
    void onFrame() override { note("onFrame"); }
    void onLateFrame() override { note("onLateFrame"); }

private:
    void note(const std::string& what) { journal->push_back(object().name() + ":" + what); }
};

DS_DEFINE_COMPONENT(FrameJournal, Component)

namespace {

using testing::ElementsAre;

struct RoutineFixture : testing::Test {
    Engine engine;
    Waiter& waiter = engine.createObject("w").addComponent<Waiter>();

    // The step is fixed, which lets the tests count in whole frames: half a second at scale 1 is
    // 30 of them.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
};

TEST_F(RoutineFixture, WaitsResumeAfterEveryOnFrameAndBeforeAnyOnLateFrame) {
    // The engine outlives this local, but the journal is written only from frame hooks and the
    // routine, and no frame runs after the test body.
    std::vector<std::string> journal;
    // The routine's owner comes first, so a resumption before the others' onFrame would show.
    FrameJournal& owner = engine.createObject("a").addComponent<FrameJournal>();
    FrameJournal& other = engine.createObject("b").addComponent<FrameJournal>();
    owner.journal = &journal;
    other.journal = &journal;
    // Runs straight to the first wait and writes nothing, so the journal begins with the first
    // frame's onFrame.
    owner.startRoutine(owner.waits());
    frames(2);
    EXPECT_THAT(journal, ElementsAre("a:onFrame", "b:onFrame", "a:routine after a frame", "a:onLateFrame",
                                     "b:onLateFrame", "a:onFrame", "b:onFrame", "a:routine after 0 s", "a:onLateFrame",
                                     "b:onLateFrame"));
}

TEST_F(RoutineFixture, RunsAtOnceUpToTheFirstWait) {
    waiter.startRoutine(waiter.waitSeconds(1.0, 1));
    // No frame has run yet, so this line can only come from within startRoutine.
    EXPECT_THAT(waiter.lines, ElementsAre("before 0"));
}

TEST_F(RoutineFixture, SecondWaitsFollowGameTimeAndStandStillAtScaleZero) {
    struct Row {
        const char* name;
        float timeScale;
        double seconds;
        int framesToRun;
        std::vector<std::string> expected;
    };
    // At scale 2 each frame adds twice the game time, so 0.5 s is reached after 15 frames instead
    // of 30.
    const Row rows[] = {
        {"half a second at scale 1: 30 frames", 1.0f, 0.5, 40, {"before 0", "after 0 @30"}},
        {"zero seconds resumes on the next frame", 1.0f, 0.0, 3, {"before 0", "after 0 @1"}},
        {"scale 2 halves the frames", 2.0f, 0.5, 40, {"before 0", "after 0 @15"}},
        {"scale 0 never resumes", 0.0f, 0.5, 600, {"before 0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A separate engine for each row starts the frame count at zero and keeps one row's time
        // scale out of the next.
        Engine e;
        Waiter& w = e.createObject("w").addComponent<Waiter>();
        e.time().setTimeScale(row.timeScale);
        w.startRoutine(w.waitSeconds(row.seconds, 1));
        for (int i = 0; i < row.framesToRun; ++i) e.runFrame(kFrame);
        EXPECT_THAT(w.lines, testing::ElementsAreArray(row.expected));
    }
}

TEST_F(RoutineFixture, FrameWaitsKeepGoingAtScaleZero) {
    engine.time().setTimeScale(0.0f);
    waiter.startRoutine(waiter.waitFrames(3));
    // One frame more than the routine waits for, to show that it ends after its third line.
    frames(4);
    EXPECT_THAT(waiter.lines, ElementsAre("frame 1", "frame 2", "frame 3"));
}

TEST_F(RoutineFixture, StopsOnDeactivateAndDestroyButNotOnDisable) {
    // Far more waits than the frames run here, so the routine cannot finish by itself and hide a
    // missed stop.
    waiter.startRoutine(waiter.waitFrames(100));
    frames(2);
    waiter.setEnabled(false);  // a disabled component's routines go on
    frames(2);
    EXPECT_EQ(waiter.lines.size(), 4u);
    waiter.object().setActive(false);
    // The count falls at once, without waiting for another frame.
    EXPECT_EQ(engine.activeRoutineCount(), 0u);
    waiter.object().setActive(true);
    frames(2);
    EXPECT_EQ(waiter.lines.size(), 4u);  // reactivating does not bring it back

    waiter.startRoutine(waiter.waitFrames(100));
    // The object itself lives until the end of the frame, but its routines end immediately. After
    // the next frame waiter refers to a freed component and must not be used.
    engine.destroy(waiter.object());
    EXPECT_EQ(engine.activeRoutineCount(), 0u);
    frames(1);
}

TEST_F(RoutineFixture, StoppingFromInsideTheRoutineIsSafe) {
    // The order matters: stopAllRoutines() runs during this first call, before the second routine
    // exists to be stopped by it.
    waiter.startRoutine(waiter.stopSelfThenWait());
    waiter.startRoutine(waiter.deactivateOwnObject());
    frames(3);
    EXPECT_THAT(waiter.lines, ElementsAre("stopping", "still running this turn"));
    EXPECT_EQ(engine.activeRoutineCount(), 0u);
}

TEST_F(RoutineFixture, StopOneLeavesTheOthers) {
    // startRoutine returns the id only after the routine has reached its first wait, so "before 0"
    // is logged even though it is stopped next.
    const RoutineId slow = waiter.startRoutine(waiter.waitSeconds(10.0, 1));
    waiter.startRoutine(waiter.waitFrames(2));
    waiter.stopRoutine(slow);
    frames(3);
    EXPECT_THAT(waiter.lines, ElementsAre("before 0", "frame 1", "frame 2"));
}

TEST_F(RoutineFixture, RefusedOnAnInactiveObject) {
    waiter.object().setActive(false);
    // A refusal shows as an id that tests false.
    EXPECT_FALSE(waiter.startRoutine(waiter.waitFrames(1)));
    EXPECT_TRUE(waiter.lines.empty());
}

TEST_F(RoutineFixture, SceneLoadEndsWaitingRoutines) {
    engine.registerScene(0, "Next", [](Scene& s) { s.createObject("fresh"); });
    // Its wait has only begun when the load is requested, since no frame runs in between.
    waiter.startRoutine(waiter.waitSeconds(0.5, 1));
    ASSERT_TRUE(engine.loadScene(0));
    frames(60);
    EXPECT_EQ(engine.activeRoutineCount(), 0u);
}

}  // namespace
}  // namespace ds::test
