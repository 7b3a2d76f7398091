#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Matrix.h"
#include "platform/render/Mesh.h"

namespace scenes::art {

/// A region of a texture (u0, v0, u1, v1): a shape's own 0..1 coordinates are squeezed into it,
/// so several shapes can share one atlas texture and one draw.
using UvRect = ds::Vec4;
inline constexpr UvRect kWholeTexture{0.0f, 0.0f, 1.0f, 1.0f};

/// Building blocks of the game's procedural meshes. Every face is wound so that its front (the
/// clockwise side, the one `Mesh::computeNormals` points out of) faces the way it is asked to,
/// and each vertex carries the normal, uv and colour the renderer shades with.
namespace mesh {

/// World placement of a part: translate × rotate × scale.
ds::Mat4 placement(const ds::Vec3& position, const ds::Quat& rotation = ds::kQuatIdentity,
                   const ds::Vec3& scale = ds::kVec3One);

/// A flat quad with corners in order round its edge; wound to face `facing`. uvs of the corners
/// in the same order.
void quad(ds::Mesh& mesh, const ds::Vec3 (&corners)[4], const ds::Vec3& facing, const ds::Vec2 (&uvs)[4],
          const ds::Color& color);
/// A flat triangle wound to face `facing`.
void triangle(ds::Mesh& mesh, const ds::Vec3 (&corners)[3], const ds::Vec3& facing, const ds::Vec2 (&uvs)[3],
              const ds::Color& color);

/// An axis-aligned box, flat faces; each face maps the whole `uv` rect.
ds::Mesh box(const ds::Vec3& low, const ds::Vec3& high, const ds::Color& color = ds::Color{1.0f},
             const UvRect& uv = kWholeTexture);
/// A round frustum standing on y = 0 up to `height`, radii `bottom` and `top` (0: a cone),
/// `sides` facets, smooth sides, optional caps. u runs round it, v up it.
ds::Mesh frustum(float bottom, float top, float height, int sides, const ds::Color& color = ds::Color{1.0f},
                 const UvRect& uv = kWholeTexture, bool capBottom = false, bool capTop = true);
/// A lumpy ball of radius about 1 scaled by `radii` (`lumpiness` 0: a smooth ball), `rings`
/// bands from pole to pole, `segments` round. Lumps come from `seed`.
ds::Mesh ball(const ds::Vec3& radii, int rings, int segments, float lumpiness, std::uint32_t seed,
              const ds::Color& color = ds::Color{1.0f}, const UvRect& uv = kWholeTexture);
/// A ring (tyre) round the x axis between x = -width/2 and +width/2: outer tread, inner wall
/// facing the axis, and two flat side walls.
ds::Mesh tube(float outerRadius, float innerRadius, float width, int sides, const ds::Color& color = ds::Color{1.0f});
/// Colour of the skin between ring `segment` and the next, along edge `edge` of the ring (from
/// point `edge` to the next); caps ask with segment -1 (first ring) and the ring count (last).
using SkinColor = std::function<ds::Color(int segment, int edge)>;
/// Closed rings of points joined into a skin, each ring as long as the first, ordered so
/// consecutive rings step along +z; the skin faces away from each ring's centre and the first
/// and last rings are closed with caps facing -z and +z. u runs along (0 first ring, 1 last),
/// v round (point k of n at k / n).
ds::Mesh loft(const std::vector<std::vector<ds::Vec3>>& rings, const SkinColor& color, bool capEnds = true);

/// `whole` cut into pieces that a renderer can cull one by one: triangle t goes to piece
/// `pieceOf[t]` (one entry per triangle; any past its end go to piece 0), keeping its corners' every attribute as they are and the
/// triangles' order, and each piece holds only the vertices its triangles use. Pieces come in
/// order of their number, those with no triangle left out; each is named `whole.name` + "_" + its
/// number.
std::vector<ds::Mesh> split(const ds::Mesh& whole, std::span<const std::uint32_t> pieceOf);

/// A face's front normal from its winding: (b - a) × (c - a), normalised (zero for a sliver).
ds::Vec3 faceNormal(const ds::Mesh& mesh, std::size_t triangle);

}  // namespace mesh

}  // namespace scenes::art
