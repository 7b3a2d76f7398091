#pragma once

#include <array>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "scenes/art/MeshKit.h"
#include "scenes/art/Surfaces.h"

namespace ds {
class Engine;
}

namespace scenes::art {

/// The maps by index (0 forest, 1 desert, 2 snow); other indices read as the forest.
int mapLook(int mapIndex);

/// The regions of a map's prop atlas: one texture holds every prop surface of the map, so a whole
/// chunk of trees, rocks and banks is one mesh and one draw.
struct PropAtlas {
    static constexpr UvRect kBark{0.016f, 0.016f, 0.484f, 0.484f};
    static constexpr UvRect kLeaves{0.516f, 0.016f, 0.984f, 0.484f};
    static constexpr UvRect kRock{0.016f, 0.516f, 0.484f, 0.984f};
    /// The map's own extra surface: needles (forest), cactus skin (desert), snow (snow).
    static constexpr UvRect kExtra{0.516f, 0.516f, 0.984f, 0.984f};
};

/// Metres of road one repeat of the road texture covers (v runs along the road in these units).
inline constexpr float kRoadTextureMetres = 16.0f;
/// Metres of ground one repeat of the ground texture covers.
inline constexpr float kGroundTextureMetres = 8.0f;

/// The materials a race map is drawn with; all live in the engine's `renderAssets` under the map's
/// name ("Forest_Road", ...), made with their textures the first time they are asked for: the map's
/// textures are painted from `surfaces`, its data file's, on that first call.
struct MapMaterials {
    ds::Material* ground = nullptr;
    ds::Material* road = nullptr;
    ds::Material* kerb = nullptr;
    ds::Material* wall = nullptr;
    ds::Material* props = nullptr;   ///< the prop atlas
    ds::Material* finish = nullptr;  ///< the chequered line and banner
    ds::Material* gantry = nullptr;  ///< posts and frames
    ds::Material* obstacle = nullptr;
    ds::Material* target = nullptr;
    ds::Material* boost = nullptr;  ///< unlit, its arrows scroll
};
const MapMaterials& mapMaterials(ds::Engine& engine, int mapIndex, const MapSurfaces& surfaces);

/// Body textures of the garage's texture items, by item (stripes, flames, camouflage, carbon).
inline constexpr int kBodyTextureCount = 4;
const ds::Texture2D& bodyTexture(ds::Engine& engine, int item);

/// A material by name, made once with `shader`, colour, texture and glossiness; a later call with
/// the same name returns the one made first.
ds::Material& namedMaterial(ds::Engine& engine, const std::string& name, const char* shader, const ds::Color& color,
                            const ds::Texture2D* texture = nullptr, float glossiness = 0.2f);

}  // namespace scenes::art
