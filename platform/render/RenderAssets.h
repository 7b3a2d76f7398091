#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture2D.h"

namespace ds {

/// The game's textures and materials by name (the game makes them itself). Process-wide; entries
/// are never freed, and adding one under a name that exists replaces its values in place, so
/// references to it stay valid.
class RenderAssets {
public:
    Texture2D& addTexture(Texture2D texture);
    const Texture2D* findTexture(std::string_view name) const;
    Material& addMaterial(Material material);
    Material* findMaterial(std::string_view name) const;
    /// Shares `mesh` under its name; a later mesh of the same name replaces it for new lookups
    /// while renderers holding the old one keep drawing it.
    std::shared_ptr<const Mesh> addMesh(Mesh mesh);
    std::shared_ptr<const Mesh> findMesh(std::string_view name) const;

private:
    std::map<std::string, std::unique_ptr<Texture2D>, std::less<>> m_textures;
    std::map<std::string, std::unique_ptr<Material>, std::less<>> m_materials;
    std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> m_meshes;
};

RenderAssets& renderAssets();

}  // namespace ds
