#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DeviceClock.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/ServiceSlots.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"

namespace ds {

class Engine;

/// A layer's part in every frame (input, UI events, audio, rendering). Not owned by the engine.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Start of the frame, the input phase: before any onStart of the frame.
    virtual void frameBegin(Engine&) {}
    /// After onLateFrame: audio and rendering.
    virtual void frameEnd(Engine&) {}
    virtual void applicationPaused(Engine&, bool /*paused*/) {}
    /// The last scene is gone and the next not built yet: what a scene leaves behind is all that
    /// is held now. The active scene is empty here.
    virtual void sceneCleared(Engine&) {}
    /// A new scene has been built and made active (its components not started yet).
    virtual void sceneLoaded(Engine&, Scene&) {}
};

/// Progress of a background scene load.
class SceneLoadProgress {
public:
    bool isDone() const { return m_state && m_state->done; }
    /// 0 while waiting, 1 when loaded.
    float progress() const { return isDone() ? 1.0f : (m_state ? 0.9f : 0.0f); }

private:
    friend class Engine;
    struct State {
        bool done = false;
    };
    std::shared_ptr<State> m_state;
};

/// What a lookup over the scene includes.
struct FindOptions {
    bool includeDisabled = false;  ///< disabled components on active objects
    bool includeInactive = false;  ///< components on inactive objects (enabled or not)
};

/// The frame loop and everything it owns: scenes, time, routines, the random generator, the
/// device clock, the templates and the installed services. Engines share nothing, so a process
/// may hold several (tests do); each is used from the main thread only.
class Engine {
public:
    struct Options {
        std::uint64_t seed = 0;
        DeviceClock::Mode clockMode = DeviceClock::Mode::Simulated;
        /// Developer conveniences (keys that erase or add saved data) are live only with this on.
        bool developerMode = false;
    };
    using SceneBuilder = std::function<void(Scene&)>;

    Engine();
    explicit Engine(Options options);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    Time& time() { return m_time; }
    const Time& time() const { return m_time; }
    Random& random() { return m_random; }
    DeviceClock& clock() { return m_clock; }
    TemplateRegistry& templates() { return m_templates; }
    const TemplateRegistry& templates() const { return m_templates; }
    ServiceSlots& services() { return m_services; }
    const ServiceSlots& services() const { return m_services; }
    bool developerMode() const { return m_developerMode; }

    // --- Scenes ---
    void registerScene(int buildIndex, std::string name, SceneBuilder builder);
    /// True when a scene of that build index or name is registered.
    bool hasScene(int buildIndex) const { return findScene(buildIndex) != nullptr; }
    bool hasScene(std::string_view name) const { return findScene(name) != nullptr; }
    Scene& activeScene() { return *m_activeScene; }
    const Scene& activeScene() const { return *m_activeScene; }
    /// The objects that survive scene loads.
    const Scene& keptScene() const { return *m_keptScene; }
    /// Replaces the active scene at the end of this frame; false (and a warning) when unknown.
    bool loadScene(int buildIndex);
    bool loadScene(std::string_view name);
    /// Loads a scene by name in the background; it replaces the active one on a later frame.
    SceneLoadProgress loadSceneAsync(std::string_view name);
    bool sceneLoadPending() const { return m_pendingLoad.has_value(); }
    /// Moves `object`'s root into the set of objects that survive scene loads.
    void keepAcrossLoads(SceneObject& object);

    // --- Frames ---
    /// Runs one whole frame that lasted `unscaledSeconds` of real (or simulated) time.
    void runFrame(float unscaledSeconds);
    void addSystem(EngineSystem& system);
    void removeSystem(EngineSystem& system);
    /// onApplicationPause for every live component, then the systems.
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return m_paused; }
    void quit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

    // --- Objects ---
    /// A new object in the active scene.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /// Marks the object and its subtree; they get no more callbacks and are freed at the end of
    /// the frame (onDisable and onDestroy run then).
    void destroy(SceneObject& object);
    void destroy(Component& component);
    /// A new tree from the template in the active scene, at the template's own placement.
    SceneObject& instantiate(const Template& source, SceneObject* parent = nullptr);
    /// A new tree placed at a world position and rotation.
    SceneObject& instantiate(const Template& source, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);

    /// Defers onCreate/onEnable of everything made while it lives, then runs them in creation
    /// order, so a builder can wire fields before any component sees them.
    class ConstructionBatch {
    public:
        explicit ConstructionBatch(Engine& engine);
        ~ConstructionBatch();
        ConstructionBatch(const ConstructionBatch&) = delete;
        ConstructionBatch& operator=(const ConstructionBatch&) = delete;

    private:
        Engine& m_engine;
    };

    // --- Lookups (creation order; skip what is being destroyed) ---
    /// The first active and enabled component of type T, or nullptr.
    template <class T>
    T* findObjectOfType(FindOptions options = {}) const;
    template <class T>
    std::vector<T*> findObjectsOfType(FindOptions options = {}) const;
    /// The same into a caller's list (cleared first), for per-step callers that keep its room.
    template <class T>
    void findObjectsOfType(std::vector<T*>& out, FindOptions options = {}) const;
    /// Components whose type is (or derives from) `type`.
    std::vector<Component*> findComponents(const TypeInfo& type, FindOptions options = {}) const;
    /// The first active object with the tag.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findObjectsWithTag(std::string_view tag) const;
    void findObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    /// The first object active in hierarchy with the name, in creation order.
    SceneObject* findActiveObject(std::string_view name) const;
    /// Every live object, in creation order (inactive ones included).
    const std::vector<SceneObject*>& allObjects() const { return m_objects; }

    // --- Routines (use Component::startRoutine) ---
    RoutineId startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines(const Component& owner);
    std::size_t activeRoutineCount() const;

private:
    friend class Component;
    friend class SceneObject;
    friend class Scene;

    struct SceneEntry {
        int buildIndex = -1;
        std::string name;
        SceneBuilder builder;
    };
    struct PendingLoad {
        const SceneEntry* entry = nullptr;
        std::uint64_t notBeforeFrame = 0;
        std::shared_ptr<SceneLoadProgress::State> progress;
    };
    struct RoutineEntry {
        std::uint64_t id = 0;
        Routine::Handle handle;
        Component* owner = nullptr;
        bool dead = false;
        bool stopRequested = false;
    };

    static bool passes(const Component& c, FindOptions options);
    void registerObject(SceneObject& object);
    void registerComponent(Component& component);
    void refreshComponent(Component& component);
    void refreshHierarchy(SceneObject& object, bool parentActive);
    void markDestroying(SceneObject& object);
    void queueStart(Component& component);
    void runPendingStarts();
    void runPhysicsStep();
    /// Calls `hook` on every running component of `list` that overrides it (index loop:
    /// components made meanwhile wait for the next pass), then drops those that do not.
    void runHook(std::vector<Component*>& list, std::uint8_t hookBit, void (Component::*hook)());
    void joinHookLists(Component& c);
    void runRoutines();
    void destroyMarked();
    void teardown(Component& component);
    void performSceneLoad();
    void clearScene(Scene& scene);
    void endBatch();
    void resumeRoutine(std::size_t index);
    bool routineRunning(std::uint64_t id) const;
    bool requestLoad(const SceneEntry* entry, std::string_view asked);
    const SceneEntry* findScene(int buildIndex) const;
    const SceneEntry* findScene(std::string_view name) const;

    ServiceSlots m_services;
    Time m_time;
    Random m_random;
    DeviceClock m_clock;
    TemplateRegistry m_templates;
    std::vector<SceneEntry> m_sceneEntries;
    std::unique_ptr<Scene> m_activeScene;
    std::unique_ptr<Scene> m_keptScene;  // objects that survive loads
    std::optional<PendingLoad> m_pendingLoad;
    std::vector<EngineSystem*> m_systems;

    std::vector<SceneObject*> m_objects;       // creation order
    std::vector<Component*> m_components;      // creation order
    /// Per hook (physics step, frame, late frame): the started components not yet known to leave
    /// it empty, in creation order. A component joins when it starts (components that never start,
    /// on objects never activated, cost the loops nothing); one whose hook turns out to be the
    /// base one is dropped after the pass that found it.
    std::array<std::vector<Component*>, 3> m_hookLists;
    std::vector<Component*> m_pendingStarts;
    std::vector<Component*> m_startBatch;      // reused by runPendingStarts
    std::vector<SceneObject*> m_destroyQueue;
    std::vector<Component*> m_componentDestroyQueue;
    std::vector<Component*> m_batchComponents;
    int m_batchDepth = 0;

    std::vector<RoutineEntry> m_routines;
    std::vector<std::uint64_t> m_runningRoutines;  // stack: routines can start routines
    std::uint64_t m_nextRoutineId = 1;

    std::uint64_t m_nextCreationOrder = 1;
    bool m_destroyedSinceCompaction = false;
    bool m_paused = false;
    bool m_quitRequested = false;
    bool m_developerMode = false;
};

template <class T>
T* Engine::findObjectOfType(FindOptions options) const {
    for (Component* c : m_components) {
        if (passes(*c, options)) {
            if (isComponentOf<T>(*c)) return static_cast<T*>(c);
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(FindOptions options) const {
    std::vector<T*> out;
    findObjectsOfType(out, options);
    return out;
}

template <class T>
void Engine::findObjectsOfType(std::vector<T*>& out, FindOptions options) const {
    out.clear();
    for (Component* c : m_components) {
        if (passes(*c, options)) {
            if (isComponentOf<T>(*c)) out.push_back(static_cast<T*>(c));
        }
    }
}

}  // namespace ds
