/*
 * Stores textures, materials and meshes by name, one set of tables per engine, and resolves JSON
 * names for texture and material fields. Textures and materials are overwritten in place, so plain
 * references to them survive a second add. Meshes are instead shared as immutable objects, and a
 * second add swaps the table's pointer.
 */
#include "platform/render/RenderAssets.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace ds {

RenderAssets& renderAssets(Engine& engine) { return engine.services().findOrMake<RenderAssets>(); }

Texture2D& RenderAssets::addTexture(Texture2D texture) {
    // An unknown name gets an empty slot here, which tells a new entry from a replacement; the
    // name is read before the texture is moved from.
    auto& slot = m_textures[texture.name()];
    if (slot) {
        *slot = std::move(texture);
    } else {
        slot = std::make_unique<Texture2D>(std::move(texture));
    }
    return *slot;
}

const Texture2D* RenderAssets::findTexture(std::string_view name) const {
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second.get();
}

// Finds the same object as findTexture, but needs a non-const table set, so read-only holders
// cannot repaint.
Texture2D* RenderAssets::findTextureToChange(std::string_view name) {
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second.get();
}

Material& RenderAssets::addMaterial(Material material) {
    auto& slot = m_materials[material.name()];
    if (slot) {
        *slot = std::move(material);
    } else {
        slot = std::make_unique<Material>(std::move(material));
    }
    return *slot;
}

Material* RenderAssets::findMaterial(std::string_view name) const {
    auto it = m_materials.find(name);
    return it == m_materials.end() ? nullptr : it->second.get();
}

std::shared_ptr<const Mesh> RenderAssets::addMesh(Mesh mesh) {
    // Has to happen before the mesh becomes const on the next line.
    mesh.shrinkToFit();
    auto shared = std::make_shared<const Mesh>(std::move(mesh));
    // The key comes from the shared mesh because the parameter has been moved from. Replacing the
    // pointer drops only the table's share of an older mesh.
    m_meshes[shared->name] = shared;
    return shared;
}

std::shared_ptr<const Mesh> RenderAssets::findMesh(std::string_view name) const {
    auto it = m_meshes.find(name);
    // Returns a copy of the pointer, so the caller keeps the mesh alive even if its name is later
    // reused.
    return it == m_meshes.end() ? nullptr : it->second;
}

namespace detail {

Result<const Texture2D*> resolveTexture(const nlohmann::json& j, const SettingsContext& context) {
    // Null resolves to no texture and counts as success, unlike an unknown name.
    if (j.is_null()) return static_cast<const Texture2D*>(nullptr);
    if (!j.is_string()) return Error{"expected a texture name or null"};
    const std::string& name = j.get_ref<const std::string&>();
    if (context.engine == nullptr) return Error{"no engine to find texture '" + name + "' in"};
    if (const Texture2D* found = renderAssets(*context.engine).findTexture(name)) return found;
    return Error{"no texture named '" + name + "'"};
}

Result<Material*> resolveMaterial(const nlohmann::json& j, const SettingsContext& context) {
    if (j.is_null()) return static_cast<Material*>(nullptr);
    if (!j.is_string()) return Error{"expected a material name or null"};
    const std::string& name = j.get_ref<const std::string&>();
    if (context.engine == nullptr) return Error{"no engine to find material '" + name + "' in"};
    if (Material* found = renderAssets(*context.engine).findMaterial(name)) return found;
    return Error{"no material named '" + name + "'"};
}

}  // namespace detail

}  // namespace ds
