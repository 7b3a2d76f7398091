#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace ds {

class Engine;
class Scene;

/// A named node of a scene: tag, layer, active flag, parent and children, a transform and the
/// components it owns. Made by `Scene::createObject` or from a template; freed by the engine.
class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    /// 0..31; values outside are clamped.
    int layer() const { return m_layer; }
    void setLayer(int layer);

    bool activeSelf() const { return m_activeSelf; }
    /// This object and all its parents are active.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    /// Runs the due onCreate/onEnable or onDisable calls of the whole subtree before returning.
    void setActive(bool active);
    bool isDestroying() const { return m_destroying; }

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    SceneObject* parent() const { return m_parent; }
    /// Moves this object under `parent` (nullptr: to the scene's roots). With
    /// `keepWorldPlacement` the world position and rotation stay, else the local ones do.
    void setParent(SceneObject* parent, bool keepWorldPlacement = true);
    std::size_t childCount() const { return m_children.size(); }
    SceneObject& child(std::size_t index) const { return *m_children[index]; }
    /// A descendant by name, or a path of names separated by '/'; inactive ones included.
    SceneObject* find(std::string_view path) const;
    SceneObject& root();

    Scene& scene() const { return *m_scene; }

    /// Makes and attaches a component. Outside a construction batch its onCreate (when the
    /// object is active in hierarchy) and onEnable run before this returns.
    template <class T, class... Args>
    T& addComponent(Args&&... args);

    /// First component of type T (enabled or not), skipping ones being destroyed.
    template <class T>
    T* getComponent() const;
    template <class T>
    void getComponents(std::vector<T*>& out) const;
    /// This object or a descendant; only active objects unless `includeInactive`.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    /// All of type T on this object and its descendants, in creation order.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    /// This object or one of its parents.
    template <class T>
    T* getComponentInParent() const;

    std::span<const std::unique_ptr<Component>> components() const { return m_components; }
    std::uint64_t creationOrder() const { return m_creationOrder; }
    detail::SlotId refSlotId() const { return m_slot; }

private:
    friend class Engine;
    friend class Scene;
    friend class Component;

    SceneObject(Engine& engine, Scene& scene, std::string name);
    Component& attach(std::unique_ptr<Component> component);
    template <class T>
    static bool matches(const Component& c) {
        return !c.isDestroying() && isComponentOf<T>(c);
    }

    Engine* m_engine;
    Scene* m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroying = false;
    bool m_survivesLoads = false;
    SceneObject* m_parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    Transform m_transform;
    detail::SlotId m_slot;
    std::uint64_t m_creationOrder = 0;
};

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from ds::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& made = *component;
    attach(std::move(component));
    return made;
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : m_components) {
        if (matches<T>(*c)) return static_cast<T*>(c.get());
    }
    return nullptr;
}

template <class T>
void SceneObject::getComponents(std::vector<T*>& out) const {
    for (const auto& c : m_components) {
        if (matches<T>(*c)) out.push_back(static_cast<T*>(c.get()));
    }
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (T* own = getComponent<T>()) return own;
    for (const auto& child : m_children) {
        if (T* found = child->getComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !m_activeInHierarchy) return out;
    getComponents(out);
    for (const auto& child : m_children) {
        std::vector<T*> below = child->getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), below.begin(), below.end());
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const T* a, const T* b) { return a->creationOrder() < b->creationOrder(); });
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o != nullptr; o = o->m_parent) {
        if (T* found = o->getComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return m_object->getComponent<T>();
}

}  // namespace ds
