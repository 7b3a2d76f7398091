#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/SceneObject.h"

namespace ds {

class Engine;

/// The scene's physics world, as the frame loop sees it (implemented by platform/physics).
class PhysicsHook {
public:
    virtual ~PhysicsHook() = default;
    /// Advances the world by one fixed step.
    virtual void simulate(float stepSeconds) = 0;
    /// Delivers the trigger and collision events of the step just simulated.
    virtual void deliverEvents() = 0;
};

/// Something a layer keeps per scene (a physics world, sky and fog settings); it goes with the scene.
class SceneService {
public:
    virtual ~SceneService() = default;
};

/// One loaded scene: its root objects, its physics world and per-scene services.
class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return m_name; }
    /// -1 for scenes outside the build list (tests, the objects kept across loads).
    int buildIndex() const { return m_buildIndex; }
    Engine& engine() const { return *m_engine; }

    /// A new active object at the origin, as a root or under `parent`.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    std::span<const std::unique_ptr<SceneObject>> roots() const { return m_roots; }
    /// A root by name, or a path of names from a root ('/'-separated); inactive ones included.
    SceneObject* find(std::string_view path) const;

    void setPhysics(std::unique_ptr<PhysicsHook> physics) { m_physics = std::move(physics); }
    PhysicsHook* physics() const { return m_physics.get(); }

    /// The scene's service of type T, made on first use.
    template <class T>
    T& service() {
        auto& slot = m_services[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<T>();
        return static_cast<T&>(*slot);
    }
    template <class T>
    T* findService() const {
        auto it = m_services.find(std::type_index(typeid(T)));
        return it == m_services.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    friend class Engine;
    friend class SceneObject;

    Engine* m_engine;
    std::string m_name;
    int m_buildIndex;
    // Declared before the objects, so bodies leave the world before the world goes.
    std::unique_ptr<PhysicsHook> m_physics;
    std::unordered_map<std::type_index, std::unique_ptr<SceneService>> m_services;
    std::vector<std::unique_ptr<SceneObject>> m_roots;
};

}  // namespace ds
