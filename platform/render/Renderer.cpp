/*
 * Gives a renderer its own material on demand: the first material() call copies the front shared
 * material, and later calls return that copy even if sharedMaterials has changed.
 */
#include "platform/render/Renderer.h"

namespace ds {

DS_DEFINE_COMPONENT(Renderer, Component)

void Renderer::describe(TypeBuilder<Renderer>& t) { t.field("sharedMaterials", &Renderer::sharedMaterials); }

Material& Renderer::material() {
    if (!m_material) {
        const Material* shared = sharedMaterials.empty() ? nullptr : sharedMaterials.front().target;
        m_material = shared != nullptr ? std::make_unique<Material>(*shared)
                                       : std::make_unique<Material>("Default", "Standard");
    }
    return *m_material;
}

}  // namespace ds
