#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/Math.h"

namespace scenes::art {

/// How a map's painted surfaces look, from its data file (`data/maps/<map>.json`). Each texture
/// is one of the code's patterns; the map gives its colours (linear RGB, alpha 1) and how strong
/// each part of the pattern is, and leaves out the parts it does not have. Plain data: the
/// painters in ArtLibrary read it, so there are no per-map numbers in code.

/// Specks of another colour: texels whose hash noise (`cells` texels across the surface) lies
/// above `above` take `colour` at `opacity` (1: the speck's colour alone).
struct Flecks {
    ds::Color colour{0.0f};
    std::int32_t cells = 0;
    std::int32_t seed = 0;
    float above = 0.0f;
    float opacity = 0.0f;
};

/// The ground under the hills: from `dark` to `light` by a tiling noise of seed `seed` (`mottle`
/// its share of the mix) and by each texel's grain (`grain` its share).
struct GroundTexture {
    /// Wind ripples across the surface: `count` crests over one repeat, bent by the mottling
    /// noise times `warp`; `share` of the mix.
    struct Ripples {
        float count = 0.0f;
        float warp = 0.0f;
        float share = 0.0f;
    };
    std::int32_t seed = 0;
    ds::Color dark{0.0f};
    ds::Color light{0.0f};
    float mottle = 0.0f;
    float grain = 0.0f;
    std::optional<Ripples> ripples;
    std::optional<Flecks> flecks;
};

/// The road: asphalt from `asphaltDark` to `asphaltLight` by patches and grain, painted edge
/// lines and centre dashes in `lines`, and what the wind has blown over it.
struct RoadTexture {
    /// Sand or snow on the asphalt: where a tiling noise of seed `seed` rises from `from` to `to`,
    /// `colour` covers the road, up to `opacity`.
    struct Drift {
        ds::Color colour{0.0f};
        std::int32_t seed = 0;
        float from = 0.0f;
        float to = 0.0f;
        float opacity = 0.0f;
    };
    ds::Color asphaltDark{0.0f};
    ds::Color asphaltLight{0.0f};
    ds::Color lines{0.0f};
    std::optional<Drift> drift;
};

/// The kerbs: `stripe` and `between` taking turns along the road.
struct KerbTexture {
    ds::Color stripe{0.0f};
    ds::Color between{0.0f};
};

/// The walls: mottled from `dark` to `light` by a tiling noise of seed `seed`, or, with `bands`,
/// that many upright bands across the texture taking turns in the two colours.
struct WallTexture {
    /// Laid blocks: `rows` courses up the texture of `perRow` blocks each, every other course
    /// shifted half a block; joints (`bedJoint` of a course's height, `headJoint` of a block's
    /// width) in `mortar`.
    struct Blocks {
        std::int32_t rows = 0;
        std::int32_t perRow = 0;
        float bedJoint = 0.0f;
        float headJoint = 0.0f;
        ds::Color mortar{0.0f};
    };
    /// Growth or grime at the wall's foot: `colour` fading out by `height` (a share of the
    /// texture's height), in patches where the mottling noise rises from `from` to `to`.
    struct Foot {
        ds::Color colour{0.0f};
        float height = 0.0f;
        float from = 0.0f;
        float to = 0.0f;
    };
    /// A lighter top edge: above `from` (a share of the height) `colour` at `opacity`.
    struct Cap {
        ds::Color colour{0.0f};
        float from = 0.0f;
        float opacity = 0.0f;
    };
    std::int32_t seed = 0;
    ds::Color dark{0.0f};
    ds::Color light{0.0f};
    std::optional<std::int32_t> bands;
    std::optional<Blocks> blocks;
    std::optional<Foot> foot;
    std::optional<Cap> cap;
};

/// The prop atlas's four surfaces: bark, leaves, rock and the map's own extra surface (conifer
/// needles, cactus skin, snow on branches and banks).
struct PropTexture {
    struct Extra {
        /// Ribs round a stem: `count` over the surface's width, `share` of the mix.
        struct Ribs {
            float count = 0.0f;
            float share = 0.0f;
        };
        /// A finer tiling noise over the mottling: `cells` across, `octaves` layers, seed `seed`.
        struct Detail {
            std::int32_t cells = 0;
            std::int32_t octaves = 0;
            std::int32_t seed = 0;
            float share = 0.0f;
        };
        ds::Color dark{0.0f};
        ds::Color light{0.0f};
        float mottle = 0.0f;
        std::optional<Ribs> ribs;
        std::optional<Detail> detail;
        std::optional<Flecks> flecks;
    };
    ds::Color barkDark{0.0f};
    ds::Color barkLight{0.0f};
    ds::Color leaves{0.0f};  ///< the middle of the leaves' shades
    ds::Color rock{0.0f};    ///< the middle of the rock's shades
    Extra extra;
};

/// Every painted surface of one map.
struct MapSurfaces {
    GroundTexture ground;
    RoadTexture road;
    KerbTexture kerb;
    WallTexture walls;
    PropTexture props;
};

}  // namespace scenes::art
