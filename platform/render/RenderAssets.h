#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture2D.h"

namespace ds {

/// The game's textures, materials and meshes by name (the game makes them itself). Each engine has
/// its own (`renderAssets(engine)`), so two engines in one process share none; entries live as
/// long as the engine, and adding one under a name that exists replaces its values in place, so
/// references to it stay valid.
class RenderAssets {
public:
    Texture2D& addTexture(Texture2D texture);
    const Texture2D* findTexture(std::string_view name) const;
    /// The texture to change in place (repaint), or nullptr.
    Texture2D* findTextureToChange(std::string_view name);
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

class Engine;

/// The asset tables of `engine`, made on first use.
RenderAssets& renderAssets(Engine& engine);

}  // namespace ds
