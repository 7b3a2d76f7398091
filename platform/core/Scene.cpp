/*
 * Adds objects to a scene's tree and finds them by path. The tree owns them: roots sit in the
 * scene, other objects in their parent, and callers get plain references or pointers.
 */
#include "platform/core/Scene.h"

#include "platform/core/Engine.h"

namespace ds {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : m_engine(&engine), m_name(std::move(name)), m_buildIndex(buildIndex) {}

Scene::~Scene() = default;

SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
    // A parent's scene wins over this one, so parent and child share a scene.
    Scene& home = parent ? parent->scene() : *this;
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*m_engine, home, std::move(name)));
    SceneObject& made = *object;
    if (parent != nullptr) {
        made.m_parent = parent;
        made.m_activeInHierarchy = parent->activeInHierarchy();
        parent->m_children.push_back(std::move(object));
    } else {
        home.m_roots.push_back(std::move(object));
    }
    m_engine->registerObject(made);
    return made;
}

SceneObject* Scene::find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& root : m_roots) {
        if (root->name() != head) continue;
        if (slash == std::string_view::npos) return root.get();
        // Names may repeat: if the first root 'A' has no 'B', 'A/B' goes on to the next 'A'.
        if (SceneObject* found = root->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace ds
