#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace scenes::art {

class Corridor;
class Terrain;

/// The trackside props of a map, scattered off the road and merged into one mesh per square of
/// ground, all drawn with the map's prop atlas.
namespace props {

enum class Kind { Conifer, Broadleaf, Rock, Cactus, SnowPine, SnowBank };
inline constexpr int kKindCount = 6;
/// The kind's name in data files ("conifer", "snowPine", ...).
std::string_view kindName(Kind kind);
std::optional<Kind> kindNamed(std::string_view name);

/// One kind of what grows on a map, and its share of the props (the shares of a map sum to 1).
struct Share {
    Kind kind = Kind::Rock;
    float share = 1.0f;
};
/// A map's mix of props, in the order the scatter picks from: a prop past the shares before the
/// last is of the last kind.
using Mix = std::vector<Share>;

struct Placement {
    Kind kind = Kind::Rock;
    ds::Vec3 position{0.0f};  ///< the prop's foot, on the ground
    float yawDegrees = 0.0f;
    float scale = 1.0f;
    float radius = 0.0f;      ///< m, the widest the prop reaches round its foot
};

/// m every prop keeps clear of the road's edge (the walls included), beyond its own radius.
inline constexpr float kRoadClearance = 4.0f;

/// Props for one track: a jittered grid of candidates within reach of the road, none closer to
/// the road's edge than its radius plus kRoadClearance, their kinds drawn from `mix`; the same
/// seed gives the same props.
std::vector<Placement> scatter(const Corridor& corridor, const Terrain& terrain, const Mix& mix, std::uint32_t seed);

/// The prop's mesh at unit scale, foot at the origin, in the atlas's uvs; `variant` picks one
/// of a few shapes of the kind.
ds::Mesh model(Kind kind, int variant);
/// Largest horizontal reach of a kind at scale 1 (m).
float footprint(Kind kind);

/// The placements merged by squares 50 m on a side (so a camera can leave out those it does not
/// see): one mesh per square that has props, named `name` + "_" + its number in order of rows and
/// columns, with small tint changes so no two trees look alike.
std::vector<ds::Mesh> merge(const std::vector<Placement>& placements, const std::string& name);

}  // namespace props

}  // namespace scenes::art
