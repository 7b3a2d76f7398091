/*
 * Drives scenes, objects, components and coroutines through a single-threaded frame. New
 * components pass through refreshComponent, which runs onCreate and onEnable and queues onStart;
 * once started they join the hook lists that runFrame walks. Destruction has two phases: destroy
 * marks and queues, and destroyMarked later runs the teardown hooks, purges the raw-pointer tables
 * and frees the memory. Scene loads are likewise only requested during a frame and carried out at
 * its end. Because hooks may call back into the engine almost anywhere, state flags are set before
 * the hooks they guard, and loops use indices or swapped-out copies.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <utility>

#include "platform/core/FreedMemory.h"
#include "platform/core/Log.h"

namespace ds {

namespace {
// Game time accumulates frame by frame; this absorbs the rounding of the sums.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options)
    : m_random(options.seed),
      m_clock(options.clockMode),
      m_activeScene(std::make_unique<Scene>(*this, "Untitled", -1)),
      m_keptScene(std::make_unique<Scene>(*this, "KeptAcrossLoads", -1)),
      m_developerMode(options.developerMode) {
}

Engine::~Engine() {
    // Tear everything down with the usual hooks, so components can release what they hold.
    clearScene(*m_activeScene);
    clearScene(*m_keptScene);
    // Coroutine handles do not free their frames by themselves. Dead entries have already been
    // destroyed, and destroying a frame twice is undefined.
    for (RoutineEntry& entry : m_routines) {
        if (!entry.dead) entry.handle.destroy();
    }
    m_routines.clear();
    m_activeScene.reset();
    m_keptScene.reset();
}

// --- Scenes -------------------------------------------------------------------------------------

void Engine::registerScene(int buildIndex, std::string name, SceneBuilder builder) {
    m_sceneEntries.push_back(SceneEntry{buildIndex, std::move(name), std::move(builder)});
}

const Engine::SceneEntry* Engine::findScene(int buildIndex) const {
    for (const SceneEntry& e : m_sceneEntries) {
        // A scene registered with a negative index can be found by name only.
        if (e.buildIndex == buildIndex && buildIndex >= 0) return &e;
    }
    return nullptr;
}

const Engine::SceneEntry* Engine::findScene(std::string_view name) const {
    for (const SceneEntry& e : m_sceneEntries) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

bool Engine::requestLoad(const SceneEntry* entry, std::string_view asked) {
    if (entry == nullptr) {
        Log::warning("scene {} is not in the build; nothing loaded", asked);
        return false;
    }
    // The last request before the load wins. A frame bound of 0 lets it happen at the end of the
    // current frame.
    m_pendingLoad = PendingLoad{entry, 0, nullptr};
    return true;
}

bool Engine::loadScene(int buildIndex) { return requestLoad(findScene(buildIndex), std::to_string(buildIndex)); }

bool Engine::loadScene(std::string_view name) { return requestLoad(findScene(name), fmt::format("'{}'", name)); }

SceneLoadProgress Engine::loadSceneAsync(std::string_view name) {
    SceneLoadProgress progress;
    const SceneEntry* entry = findScene(name);
    if (entry == nullptr) {
        Log::warning("scene '{}' is not in the build; nothing loaded", name);
        return progress;
    }
    progress.m_state = std::make_shared<SceneLoadProgress::State>();
    // Done at the end of the next frame, never within the frame that asked.
    m_pendingLoad = PendingLoad{entry, m_time.m_frameCount + 1, progress.m_state};
    return progress;
}

// Moves the whole hierarchy the object belongs to, not just the object, from its scene to the kept
// one. Only the owning pointer moves, so the objects keep their addresses and references to them
// stay valid. No enable, disable or destroy hooks run.
void Engine::keepAcrossLoads(SceneObject& object) {
    SceneObject& root = object.root();
    if (root.m_survivesLoads) return;
    auto& roots = root.m_scene->m_roots;
    auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == &root; });
    if (it == roots.end()) return;
    std::unique_ptr<SceneObject> moved = std::move(*it);
    roots.erase(it);
    m_keptScene->m_roots.push_back(std::move(moved));
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Every descendant must point at its new scene: destroyMarked finds the owner of a root
        // through m_scene, and a child may become a root later.
        o->m_scene = m_keptScene.get();
        for (const auto& child : o->m_children) stack.push_back(child.get());
    }
    root.m_survivesLoads = true;
}

void Engine::clearScene(Scene& scene) {
    // Teardown hooks may make new objects in the scene that is going; those go too.
    for (int round = 0; !scene.roots().empty(); ++round) {
        DS_ASSERT(round < 16, "objects keep making objects while their scene is unloaded");
        // Where asserts are off, this bound ends the loop instead of letting it run forever.
        if (round >= 16) break;
        std::vector<SceneObject*> roots;
        for (const auto& root : scene.roots()) roots.push_back(root.get());
        // This only marks and queues; the roots are freed by destroyMarked on the next line, which
        // is why the loop condition can then look for newcomers.
        for (SceneObject* root : roots) destroy(*root);
        destroyMarked();
    }
}

void Engine::performSceneLoad() {
    if (!m_pendingLoad || m_time.m_frameCount < m_pendingLoad->notBeforeFrame) return;
    const PendingLoad load = *m_pendingLoad;
    // Copied and cleared before any hook or builder runs, so a load they request is kept as a new
    // one and carried out at the end of a later frame.
    m_pendingLoad.reset();

    clearScene(*m_activeScene);
    // The old scene's physics world and services go with it.
    m_activeScene = std::make_unique<Scene>(*this, load.entry->name, load.entry->buildIndex);
    // The tables sized for the scene that went would otherwise stay at the busiest scene's size.
    m_objects.shrink_to_fit();
    m_components.shrink_to_fit();
    for (auto& list : m_hookLists) list.shrink_to_fit();
    m_batchComponents.shrink_to_fit();
    m_destroyQueue.shrink_to_fit();
    m_componentDestroyQueue.shrink_to_fit();
    // The cleared scene's memory is free but still resident: the next scene, and the process over
    // a long run, should hold what it uses and no more.
    releaseFreedMemory();
    for (EngineSystem* system : m_systems) system->sceneCleared(*this);
    {
        // The builder's components get onCreate and onEnable when this batch closes, once the
        // whole scene exists, so a hook can find objects that were built after its own.
        ConstructionBatch batch(*this);
        load.entry->builder(*m_activeScene);
    }
    if (load.progress) load.progress->done = true;
    // By now the creation hooks have run, but onStart has not: the queued starts wait for the next
    // runFrame.
    for (EngineSystem* system : m_systems) system->sceneLoaded(*this, *m_activeScene);
}

// --- Frames -------------------------------------------------------------------------------------

void Engine::addSystem(EngineSystem& system) { m_systems.push_back(&system); }

void Engine::removeSystem(EngineSystem& system) { std::erase(m_systems, &system); }

void Engine::runFrame(float unscaledSeconds) {
    // A long stall is cut to the maximum step and a negative duration becomes 0, so one bad frame
    // cannot demand an unbounded number of physics steps.
    const float dt = std::clamp(unscaledSeconds, 0.0f, Time::kMaximumDeltaTime);
    m_time.m_frameCount += 1;
    m_time.m_unscaledDeltaTime = dt;
    m_time.m_deltaTime = dt * m_time.m_timeScale;
    m_time.m_time += m_time.m_deltaTime;
    m_time.m_unscaledTime += dt;
    // The device clock gets the full duration, without the clamp or the time scale, so long frames
    // do not make it fall behind.
    m_clock.advanceSimulated(unscaledSeconds > 0.0f ? unscaledSeconds : 0.0f);

    for (EngineSystem* system : m_systems) system->frameBegin(*this);
    runPendingStarts();

    // Physics catches up in whole steps and the remainder carries over. If the step were 0.02 and
    // 0.05 had built up, two steps would run and 0.01 would stay for the next frame. With a time
    // scale of 0 game time stands still and no step comes due.
    while (m_time.m_fixedTime + Time::kFixedDeltaTime <= m_time.m_time + kTimeEpsilon) {
        m_time.m_fixedTime += Time::kFixedDeltaTime;
        runPhysicsStep();
    }
    // Components enabled during the physics steps get their onStart here, before their first
    // onFrame.
    runPendingStarts();

    runHook(m_hookLists[1], Component::kFrameHook, &Component::onFrame);
    runRoutines();
    runHook(m_hookLists[2], Component::kLateFrameHook, &Component::onLateFrame);

    for (EngineSystem* system : m_systems) system->frameEnd(*this);
    // Memory is freed only after all of the frame's hooks, so objects destroyed during the frame
    // can still be dereferenced until here. The load comes last because it replaces the active
    // scene.
    destroyMarked();
    performSceneLoad();
}

void Engine::runPhysicsStep() {
    m_time.m_inPhysicsStep = true;
    // Hooks run before the simulation, so what they change counts in this very step; the contacts
    // it produces are delivered afterwards, still inside the physics-step flag. A scene without a
    // physics world just runs the hooks.
    runHook(m_hookLists[0], Component::kPhysicsStepHook, &Component::onPhysicsStep);
    if (PhysicsHook* physics = m_activeScene->physics()) {
        physics->simulate(Time::kFixedDeltaTime);
        physics->deliverEvents();
    }
    m_time.m_inPhysicsStep = false;
}

void Engine::runHook(std::vector<Component*>& list, std::uint8_t hookBit, void (Component::*hook)()) {
    // Index loop over the count at the start: components made during a hook are appended and
    // wait for their start. Nothing is removed from the list while it runs.
    const std::size_t count = list.size();
    // Whether a type overrides a hook is learnt by calling it: the default body sets its bit in
    // m_unusedHooks. Such components are only noted here and dropped after the loop, because
    // erasing during it would shift the indices.
    bool unused = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c->hookUsed(hookBit)) {
            unused = true;
        } else if (c->running()) {
            (c->*hook)();
            unused = unused || !c->hookUsed(hookBit);
        }
    }
    if (unused) std::erase_if(list, [hookBit](const Component* c) { return !c->hookUsed(hookBit); });
}

void Engine::joinHookLists(Component& c) {
    // In creation order, as the loops have always visited components; a component started long
    // after it was made (its object activated later) goes in among its elders.
    const auto older = [](const Component* a, const Component* b) { return a->m_creationOrder < b->m_creationOrder; };
    // A component joins all three lists, since nothing is known about its hooks before their first
    // call; runHook later removes it from those it does not use.
    for (auto& list : m_hookLists) {
        if (list.empty() || older(list.back(), &c)) {
            list.push_back(&c);
        } else {
            list.insert(std::upper_bound(list.begin(), list.end(), &c, older), &c);
        }
    }
}

void Engine::runPendingStarts() {
    while (!m_pendingStarts.empty()) {
        // Swapping leaves m_pendingStarts empty for whatever the onStart calls enable, and the
        // outer loop takes those in another round. With orders 7 and 3 queued, 3 starts first; if
        // it enables component 1, that one starts after 7. Both vectors keep their capacity for
        // reuse.
        m_startBatch.swap(m_pendingStarts);
        std::sort(m_startBatch.begin(), m_startBatch.end(),
                  [](const Component* a, const Component* b) { return a->m_creationOrder < b->m_creationOrder; });
        for (Component* c : m_startBatch) {
            c->m_startQueued = false;
            // A component disabled before its start is queued again when it is enabled.
            if (c->m_destroying || c->m_started || !c->m_enabledState) continue;
            // Set before onStart, so the component already counts as running and cannot be queued
            // a second time from inside its own hook.
            c->m_started = true;
            joinHookLists(*c);
            c->onStart();
        }
        m_startBatch.clear();
    }
}

void Engine::setApplicationPaused(bool paused) {
    m_paused = paused;
    // Components made by a pause hook lie beyond this count and are not told. Indexing also
    // survives the vector growing under the loop.
    const std::size_t count = m_components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = m_components[i];
        if (c->running()) c->onApplicationPause(paused);
    }
    for (EngineSystem* system : m_systems) system->applicationPaused(*this, paused);
}

// --- Objects and lifecycle ------------------------------------------------------------------------

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    return m_activeScene->createObject(std::move(name), parent);
}

void Engine::registerObject(SceneObject& object) {
    object.m_creationOrder = m_nextCreationOrder++;
    m_objects.push_back(&object);
}

void Engine::registerComponent(Component& component) {
    // Objects and components draw from one counter, and appending in that order keeps m_components
    // sorted by creation, which the lookups rely on.
    component.m_creationOrder = m_nextCreationOrder++;
    m_components.push_back(&component);
    if (m_batchDepth > 0) {
        component.m_inBatch = true;
        m_batchComponents.push_back(&component);
        return;
    }
    refreshComponent(component);
}

// Brings a component's hooks in line with its flags, and does nothing when they already agree, so
// it may be called after any change. A disabled component on an active object gets onCreate but
// not onEnable; on an inactive object it gets neither until the object is first activated.
void Engine::refreshComponent(Component& c) {
    if (c.m_destroying || c.m_inBatch) return;
    const SceneObject& object = *c.m_object;
    if (object.m_activeInHierarchy && !c.m_created) {
        // Set before the call: if onCreate toggles the component, the nested refresh must not run
        // onCreate again. It may enable the component itself, and the outer call then finds
        // nothing left to do.
        c.m_created = true;
        c.onCreate();
        if (c.m_destroying) return;
    }
    // Re-read after onCreate: it may have changed the object or the component.
    const bool wanted = c.m_created && c.m_enabled && c.m_object->m_activeInHierarchy;
    if (wanted && !c.m_enabledState) {
        c.m_enabledState = true;
        c.onEnable();
        // If onEnable switched the component off again, it is still queued, but runPendingStarts
        // passes over it.
        queueStart(c);
    } else if (!wanted && c.m_enabledState) {
        c.m_enabledState = false;
        c.onDisable();
    }
}

void Engine::queueStart(Component& c) {
    // At most one queue entry per component: enabling, disabling and enabling again before the
    // next start pass leads to a single onStart.
    if (c.m_started || c.m_startQueued || c.m_destroying) return;
    c.m_startQueued = true;
    m_pendingStarts.push_back(&c);
}

void Engine::refreshHierarchy(SceneObject& object, bool parentActive) {
    const bool nowActive = parentActive && object.m_activeSelf && !object.m_destroying;
    // Descendants depend on this object only through this value, so when it has not changed the
    // whole subtree can be skipped.
    if (nowActive == object.m_activeInHierarchy) return;
    object.m_activeInHierarchy = nowActive;
    // Index loops: hooks may add components or children as they run.
    for (std::size_t i = 0; i < object.m_components.size(); ++i) {
        Component& c = *object.m_components[i];
        // Deactivating an object ends its routines for good; disabling just the component with
        // setEnabled leaves them running.
        if (!nowActive) stopAllRoutines(c);
        refreshComponent(c);
    }
    for (std::size_t i = 0; i < object.m_children.size(); ++i) {
        // Passes the stored state rather than nowActive, because a hook above may have switched
        // this object again.
        refreshHierarchy(*object.m_children[i], object.m_activeInHierarchy);
    }
}

Engine::ConstructionBatch::ConstructionBatch(Engine& engine) : m_engine(engine) { ++m_engine.m_batchDepth; }

Engine::ConstructionBatch::~ConstructionBatch() {
    // Batches nest, and only the outermost one releases the components; an instantiate inside a
    // scene builder therefore waits for the whole scene.
    if (--m_engine.m_batchDepth == 0) m_engine.endBatch();
}

void Engine::endBatch() {
    std::vector<Component*> batch;
    batch.swap(m_batchComponents);
    // All flags are cleared before any hook runs. In a single pass, a hook of the first component
    // that enabled a later one would find it still held back.
    for (Component* c : batch) c->m_inBatch = false;
    for (Component* c : batch) refreshComponent(*c);
}

SceneObject& Engine::instantiate(const Template& source, SceneObject* parent) {
    SceneObject* root = nullptr;
    {
        // Parenting happens before the batch closes, so onCreate and onEnable see the finished
        // hierarchy.
        ConstructionBatch batch(*this);
        root = &source.build(*m_activeScene);
        if (parent != nullptr) root->setParent(parent, false);
    }
    return *root;
}

SceneObject& Engine::instantiate(const Template& source, const Vec3& position, const Quat& rotation,
                                 SceneObject* parent) {
    SceneObject* root = nullptr;
    {
        ConstructionBatch batch(*this);
        root = &source.build(*m_activeScene);
        if (parent != nullptr) root->setParent(parent, false);
        // Placed inside the batch too, so no creation hook sees the object at its template
        // position.
        root->transform().setPosition(position);
        root->transform().setRotation(rotation);
    }
    return *root;
}

// Marks the whole subtree at once, which hides it from lookups and per-frame hooks and stops its
// routines, while its memory and its onDisable and onDestroy wait for destroyMarked.
void Engine::markDestroying(SceneObject& object) {
    object.m_destroying = true;
    for (const auto& c : object.m_components) {
        if (!c->m_destroying) {
            c->m_destroying = true;
            stopAllRoutines(*c);
        }
    }
    for (const auto& child : object.m_children) markDestroying(*child);
}

void Engine::destroy(SceneObject& object) {
    if (object.m_destroying) return;
    markDestroying(object);
    // Only the top of the subtree is queued; its descendants are marked already, so destroying one
    // of them later in the frame does nothing.
    m_destroyQueue.push_back(&object);
}

void Engine::destroy(Component& component) {
    if (component.m_destroying) return;
    component.m_destroying = true;
    stopAllRoutines(component);
    m_componentDestroyQueue.push_back(&component);
}

// Each flag is cleared before its hook, so a component reached twice, on its own and through its
// object, is torn down once. One that was never created gets neither hook.
void Engine::teardown(Component& c) {
    if (c.m_enabledState) {
        c.m_enabledState = false;
        c.onDisable();
    }
    if (c.m_created) {
        c.m_created = false;
        c.onDestroy();
    }
}

void Engine::destroyMarked() {
    // Teardown hooks may destroy more; loop until nothing is left.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        // The queues are emptied into locals so that hooks can queue more without disturbing these
        // loops; the outer loop handles the additions.
        std::vector<SceneObject*> objects;
        std::vector<Component*> components;
        objects.swap(m_destroyQueue);
        components.swap(m_componentDestroyQueue);

        // All teardown hooks of the round run before anything in it is freed, so they can still
        // reach one another's objects.
        for (Component* c : components) teardown(*c);
        for (SceneObject* o : objects) {
            std::vector<SceneObject*> stack{o};
            while (!stack.empty()) {
                SceneObject* current = stack.back();
                stack.pop_back();
                for (std::size_t i = 0; i < current->m_components.size(); ++i) teardown(*current->m_components[i]);
                for (const auto& child : current->m_children) stack.push_back(child.get());
            }
        }

        // The tables hold raw pointers and must drop the marked entries before their owners free
        // them. Things marked by the hooks just run leave the tables now as well and are freed in
        // the next round.
        std::erase_if(m_components, [](const Component* c) { return c->m_destroying; });
        for (auto& list : m_hookLists) std::erase_if(list, [](const Component* c) { return c->m_destroying; });
        std::erase_if(m_objects, [](const SceneObject* o) { return o->m_destroying; });
        std::erase_if(m_pendingStarts, [](const Component* c) { return c->m_destroying; });
        std::erase_if(m_batchComponents, [](const Component* c) { return c->m_destroying; });

        // Single components go before the objects, because their owner is reached through
        // m_object, which may itself be freed below.
        for (Component* c : components) {
            auto& owned = c->m_object->m_components;
            std::erase_if(owned, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        for (SceneObject* o : objects) {
            // Freed with its ancestor when that is going too.
            if (o->m_parent != nullptr && o->m_parent->m_destroying) continue;
            auto& owner = o->m_parent ? o->m_parent->m_children : o->m_scene->m_roots;
            std::erase_if(owner, [o](const std::unique_ptr<SceneObject>& p) { return p.get() == o; });
        }
    }
}

// --- Lookups --------------------------------------------------------------------------------------

bool Engine::passes(const Component& c, FindOptions options) {
    if (c.m_destroying) return false;
    // For an inactive object includeInactive alone decides, so includeDisabled does not bring in a
    // disabled component there.
    if (!c.m_object->m_activeInHierarchy) return options.includeInactive;
    if (!c.m_enabled) return options.includeDisabled || options.includeInactive;
    return true;
}

std::vector<Component*> Engine::findComponents(const TypeInfo& type, FindOptions options) const {
    std::vector<Component*> out;
    for (Component* c : m_components) {
        if (passes(*c, options) && c->type().isA(type)) out.push_back(c);
    }
    return out;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    // Objects are listed in creation order, so the oldest active match wins.
    for (SceneObject* o : m_objects) {
        if (!o->m_destroying && o->m_activeInHierarchy && o->m_tag == tag) return o;
    }
    return nullptr;
}

std::vector<SceneObject*> Engine::findObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    findObjectsWithTag(tag, out);
    return out;
}

void Engine::findObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    // Emptied but not shrunk, so a caller that reuses its vector avoids repeated allocation.
    out.clear();
    for (SceneObject* o : m_objects) {
        if (!o->m_destroying && o->m_activeInHierarchy && o->m_tag == tag) out.push_back(o);
    }
}

SceneObject* Engine::findActiveObject(std::string_view name) const {
    for (SceneObject* o : m_objects) {
        if (!o->m_destroying && o->m_activeInHierarchy && o->m_name == name) return o;
    }
    return nullptr;
}

// --- Routines -------------------------------------------------------------------------------------

bool Engine::routineRunning(std::uint64_t id) const {
    // The running ids form a stack, because one routine can start another while it is itself being
    // resumed.
    return std::find(m_runningRoutines.begin(), m_runningRoutines.end(), id) != m_runningRoutines.end();
}

RoutineId Engine::startRoutine(Component& owner, Routine routine) {
    if (owner.m_destroying || !owner.m_object->m_activeInHierarchy) {
        Log::warning("routine of '{}' not started: its object is inactive", owner.name());
        return {};
    }
    Routine::Handle handle = routine.release();
    if (!handle) return {};
    const std::uint64_t id = m_nextRoutineId++;
    m_routines.push_back(RoutineEntry{id, handle, &owner, false, false});
    // Remembered by index: the routine may start others as it runs, and a growing vector would
    // invalidate a reference.
    const std::size_t index = m_routines.size() - 1;
    // Needed before the first resume, as the code up to the first wait already runs in it.
    handle.promise().time = &m_time;
    m_runningRoutines.push_back(id);
    handle.resume();
    m_runningRoutines.pop_back();
    RoutineEntry& entry = m_routines[index];
    if (handle.done() || entry.stopRequested) {
        handle.destroy();
        entry.dead = true;
        // A routine that finished at once still returns its id; stopping it later finds no live
        // entry and does nothing.
        return RoutineId{id};
    }
    return RoutineId{id};
}

void Engine::stopRoutine(RoutineId id) {
    if (!id) return;
    for (RoutineEntry& entry : m_routines) {
        if (entry.id != id.value || entry.dead) continue;
        if (routineRunning(entry.id)) {
            // Its frame is on the stack; it is freed when it next suspends.
            entry.stopRequested = true;
        } else {
            // Suspended routines can be destroyed on the spot. The entry stays as dead, so the
            // indices held by callers further up the stack remain right.
            entry.handle.destroy();
            entry.dead = true;
        }
        return;
    }
}

void Engine::stopAllRoutines(const Component& owner) {
    for (RoutineEntry& entry : m_routines) {
        if (entry.owner != &owner || entry.dead || entry.stopRequested) continue;
        if (routineRunning(entry.id)) {
            entry.stopRequested = true;
        } else {
            entry.handle.destroy();
            entry.dead = true;
        }
    }
}

std::size_t Engine::activeRoutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_routines.begin(), m_routines.end(), [](const RoutineEntry& e) { return !e.dead; }));
}

void Engine::resumeRoutine(std::size_t index) {
    RoutineEntry& entry = m_routines[index];
    if (entry.dead || entry.stopRequested) return;
    const detail::RoutineWait& wait = entry.handle.promise().wait;
    // A routine suspended in this frame resumes in the next at the earliest: one that waits in
    // frame 10 is first eligible in frame 11, even if its time has already come.
    if (wait.suspendedInFrame >= m_time.m_frameCount) return;
    // Measured in game time, so the time scale stretches these waits and a scale of 0 holds them.
    if (wait.kind == detail::WaitKind::Seconds && m_time.m_time + kTimeEpsilon < wait.resumeAtTime) return;

    Routine::Handle handle = entry.handle;  // not const: older libraries declare resume() non-const
    m_runningRoutines.push_back(entry.id);
    handle.resume();
    m_runningRoutines.pop_back();
    RoutineEntry& after = m_routines[index];  // the vector may have grown meanwhile
    if (handle.done() || after.stopRequested) {
        handle.destroy();
        after.dead = true;
    }
}

void Engine::runRoutines() {
    // Routines started during the loop have already run up to their first wait and are left for
    // the next frame. Dead entries are erased only after it, which keeps the indices steady.
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count; ++i) resumeRoutine(i);
    std::erase_if(m_routines, [](const RoutineEntry& e) { return e.dead; });
}

}  // namespace ds
