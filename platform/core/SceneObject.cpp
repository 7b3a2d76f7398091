/*
 * Keeps the object tree consistent while objects are activated, moved, given components and
 * destroyed. An object owns its children and components and caches whether it is active in the
 * hierarchy, so a change of flag or parent ends in the engine's refreshHierarchy, which is handed
 * the new parent state.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace ds {

SceneObject::SceneObject(Engine& engine, Scene& scene, std::string name)
    : m_engine(&engine),
      m_scene(&scene),
      m_name(std::move(name)),
      m_transform(*this),
      m_slot(detail::SlotTable<SceneObject>::instance().add(this)) {}

SceneObject::~SceneObject() {
    // Components go before the children: a component's destructor may still look at its subtree.
    m_components.clear();
    m_children.clear();
    // Last, so the slot is still held while components and children are destroyed.
    detail::SlotTable<SceneObject>::instance().remove(m_slot);
}

void SceneObject::setLayer(int layer) { m_layer = std::clamp(layer, 0, 31); }

void SceneObject::setActive(bool active) {
    if (m_activeSelf == active || m_destroying) return;
    m_activeSelf = active;
    // Under an inactive parent, setActive(true) stores the flag but passes false here.
    m_engine->refreshHierarchy(*this, m_parent == nullptr || m_parent->m_activeInHierarchy);
}

namespace {
void setSceneRecursive(SceneObject& object, Scene& scene, void (*assign)(SceneObject&, Scene&)) {
    assign(object, scene);
    for (std::size_t i = 0; i < object.childCount(); ++i) setSceneRecursive(object.child(i), scene, assign);
}
}  // namespace

void SceneObject::setParent(SceneObject* parent, bool keepWorldPlacement) {
    if (parent == m_parent) return;
    // Starts at the new parent itself, so moving an object under itself is refused too.
    for (const SceneObject* p = parent; p != nullptr; p = p->m_parent) {
        if (p == this) {
            Log::error("cannot move '{}' under its own descendant '{}'", m_name, parent->m_name);
            return;
        }
    }
    // Read before relinking, since the world placement depends on the old parent.
    const Vec3 worldPosition = m_transform.position();
    const Quat worldRotation = m_transform.rotation();

    auto& from = m_parent ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    DS_ASSERT(it != from.end(), "object missing from its parent's children");
    // Ownership is taken out before the erase, which would otherwise destroy this object.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);

    Scene& target = parent ? *parent->m_scene : *m_scene;
    (parent ? parent->m_children : target.m_roots).push_back(std::move(self));
    m_parent = parent;
    m_transform.invalidate(Transform::kAllStale, Transform::kAllStale);
    if (&target != m_scene) {
        // The lambda is written inside a member so that it may set the private m_scene, which the
        // free helper cannot.
        setSceneRecursive(*this, target, [](SceneObject& o, Scene& s) { o.m_scene = &s; });
    }
    if (keepWorldPlacement) {
        m_transform.setPosition(worldPosition);
        m_transform.setRotation(worldRotation);
    }
    m_engine->refreshHierarchy(*this, parent == nullptr || parent->m_activeInHierarchy);
}

SceneObject* SceneObject::find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& child : m_children) {
        if (child->m_name != head) continue;
        if (slash == std::string_view::npos) return child.get();
        // A miss below one child goes on to later siblings of the same name.
        if (SceneObject* found = child->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->m_parent != nullptr) o = o->m_parent;
    return *o;
}

Component& SceneObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // Set before registering, as onCreate and onEnable may run inside registerComponent and need
    // their object.
    c.m_object = this;
    m_components.push_back(std::move(component));
    m_engine->registerComponent(c);
    return c;
}

}  // namespace ds
