/*
 * Exposes the mesh renderer's settings to reflection and turns a mesh name from JSON into a shared
 * pointer out of the engine's asset tables.
 */
#include "platform/render/MeshRenderer.h"

#include <nlohmann/json.hpp>

#include "platform/render/RenderAssets.h"

namespace ds {

DS_DEFINE_COMPONENT(MeshRenderer, Renderer)

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh);
    t.field("castShadows", &MeshRenderer::castShadows);
    t.field("receiveShadows", &MeshRenderer::receiveShadows);
}

namespace detail {

Result<std::shared_ptr<const Mesh>> resolveMesh(const nlohmann::json& j, const SettingsContext& context) {
    // Null succeeds with an empty pointer, which clears the field, while an unknown name is an
    // error and leaves the field's old mesh in place.
    if (j.is_null()) return std::shared_ptr<const Mesh>{};
    if (!j.is_string()) return Error{"expected a mesh name or null"};
    const std::string& name = j.get_ref<const std::string&>();
    if (context.engine == nullptr) return Error{"no engine to find mesh '" + name + "' in"};
    if (auto found = renderAssets(*context.engine).findMesh(name)) return found;
    return Error{"no mesh named '" + name + "'"};
}

}  // namespace detail

}  // namespace ds
