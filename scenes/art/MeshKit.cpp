/*
 * Builds simple solids as indexed triangle meshes and cuts a finished mesh into pieces. The shapes
 * add vertices through one helper that keeps positions, normals, uvs and colours in step, and add
 * triangles through another that fixes their winding from a rough outward direction, so corner
 * order need not be worked out by hand. Boxes, tubes and lofts are made of flat quads with corners
 * of their own, which gives hard edges; frustum sides and balls share vertices between faces and
 * shade smoothly.
 */
#include "scenes/art/MeshKit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "scenes/art/Noise.h"

namespace scenes::art::mesh {

namespace {

constexpr float kTau = 6.28318530718f;

ds::Vec2 inRect(const UvRect& rect, float u, float v) {
    // The rect holds two corners, not a corner and a size: x, y is where (0, 0) lands and z, w
    // where (1, 1) does. With x = 0.516 and z = 0.984, u = 0.5 gives 0.75.
    return {rect.x + (rect.z - rect.x) * u, rect.y + (rect.w - rect.y) * v};
}

std::uint32_t push(ds::Mesh& mesh, const ds::Vec3& p, const ds::Vec3& n, const ds::Vec2& uv, const ds::Color& c) {
    // Taken before the push, so it is the new vertex's own index; the four arrays must grow
    // together for one index to serve them all.
    const auto index = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs.push_back(uv);
    mesh.colors.push_back(c);
    return index;
}

/// Indices a, b, c in the order that makes the front face `facing`.
void wound(ds::Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, const ds::Vec3& facing) {
    const ds::Vec3 n = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
    // Only the sign matters, so `facing` may be rough and of any length; swapping two corners
    // turns the triangle over.
    if (glm::dot(n, facing) < 0.0f) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

ds::Vec3 unitOr(const ds::Vec3& v, const ds::Vec3& fallback) {
    const float length = glm::length(v);
    // Guards the division: collapsed corners give a cross product near zero, which would otherwise
    // turn into NaN normals.
    return length > 1e-9f ? v / length : fallback;
}

}  // namespace

ds::Mat4 placement(const ds::Vec3& position, const ds::Quat& rotation, const ds::Vec3& scale) {
    // Read from right to left: a point is scaled about the origin, then turned, then moved, so the
    // scale acts along the shape's own axes and the position is not scaled.
    return glm::translate(ds::Mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(ds::Mat4(1.0f), scale);
}

std::vector<ds::Mesh> split(const ds::Mesh& whole, std::span<const std::uint32_t> pieceOf) {
    const std::size_t triangles = whole.triangleCount();
    // Triangles past the end of `pieceOf` go to piece 0, so an empty span keeps the whole mesh as
    // one piece.
    const auto pieceOfTriangle = [&pieceOf](std::size_t t) { return t < pieceOf.size() ? pieceOf[t] : 0u; };
    // The triangles by piece, each piece's in their own order.
    std::vector<std::uint32_t> order(triangles);
    for (std::size_t t = 0; t < triangles; ++t) order[t] = static_cast<std::uint32_t>(t);
    // Sorting makes each piece one unbroken run, in rising piece number. Numbers without triangles
    // yield no mesh: pieces {2, 0, 2} give two meshes, "_0" with triangle 1 and "_2" with
    // triangles 0 and 2, so a mesh's place in the result is not its piece number.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return pieceOfTriangle(a) < pieceOfTriangle(b); });
    constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> local(whole.positions.size(), kUnused);  // whole's vertex in the piece being made
    std::vector<std::uint32_t> used;
    std::vector<ds::Mesh> out;
    for (std::size_t first = 0; first < order.size();) {
        const std::uint32_t piece = pieceOfTriangle(order[first]);
        ds::Mesh& m = out.emplace_back();
        m.name = whole.name + "_" + std::to_string(piece);
        std::size_t next = first;
        for (; next < order.size() && pieceOfTriangle(order[next]) == piece; ++next) {
            for (std::size_t k = 0; k < 3; ++k) {
                const std::uint32_t v = whole.indices[3 * order[next] + k];
                // The first use of a vertex in this piece copies it and notes its new index; later
                // uses find that index. A vertex on the border of two pieces ends up in both.
                if (local[v] == kUnused) {
                    local[v] = static_cast<std::uint32_t>(m.positions.size());
                    used.push_back(v);
                    m.positions.push_back(whole.positions[v]);
                    if (!whole.normals.empty()) m.normals.push_back(whole.normals[v]);
                    if (!whole.uvs.empty()) m.uvs.push_back(whole.uvs[v]);
                    if (!whole.colors.empty()) m.colors.push_back(whole.colors[v]);
                }
                m.indices.push_back(local[v]);
            }
        }
        // Just the entries this piece touched are reset, which saves clearing the whole table for
        // each piece. Without the reset the next piece would take over indices that belong to this
        // one.
        for (std::uint32_t v : used) local[v] = kUnused;
        used.clear();
        first = next;
    }
    return out;
}

ds::Vec3 faceNormal(const ds::Mesh& mesh, std::size_t t) {
    const ds::Vec3& a = mesh.positions[mesh.indices[3 * t]];
    const ds::Vec3& b = mesh.positions[mesh.indices[3 * t + 1]];
    const ds::Vec3& c = mesh.positions[mesh.indices[3 * t + 2]];
    // A triangle with no area gives the zero vector, so callers can't count on unit length.
    return unitOr(glm::cross(b - a, c - a), ds::kVec3Zero);
}

void quad(ds::Mesh& mesh, const ds::Vec3 (&p)[4], const ds::Vec3& facing, const ds::Vec2 (&uv)[4], const ds::Color& color) {
    // Adding the cross products of both halves still gives a normal when one half has collapsed,
    // as when two neighbouring corners coincide. Corners must run round the edge, since the split
    // is along p[0] to p[2]. `facing` becomes the normal itself if both halves vanish, so it
    // should be of unit length.
    ds::Vec3 n = unitOr(glm::cross(p[1] - p[0], p[2] - p[0]) + glm::cross(p[2] - p[0], p[3] - p[0]), facing);
    if (glm::dot(n, facing) < 0.0f) n = -n;
    std::uint32_t i[4];
    for (int k = 0; k < 4; ++k) i[k] = push(mesh, p[k], n, uv[k], color);
    wound(mesh, i[0], i[1], i[2], facing);
    wound(mesh, i[0], i[2], i[3], facing);
}

void triangle(ds::Mesh& mesh, const ds::Vec3 (&p)[3], const ds::Vec3& facing, const ds::Vec2 (&uv)[3], const ds::Color& color) {
    ds::Vec3 n = unitOr(glm::cross(p[1] - p[0], p[2] - p[0]), facing);
    if (glm::dot(n, facing) < 0.0f) n = -n;
    std::uint32_t i[3];
    for (int k = 0; k < 3; ++k) i[k] = push(mesh, p[k], n, uv[k], color);
    wound(mesh, i[0], i[1], i[2], facing);
}

ds::Mesh box(const ds::Vec3& lo, const ds::Vec3& hi, const ds::Color& color, const UvRect& uv) {
    ds::Mesh m;
    // The whole rect is laid on each of the six faces, whatever their proportions.
    const ds::Vec2 r[4] = {inRect(uv, 0, 0), inRect(uv, 1, 0), inRect(uv, 1, 1), inRect(uv, 0, 1)};
    // Each face: four corners round its edge and the way it faces.
    quad(m, {{lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}}, -ds::kRight, r, color);
    quad(m, {{hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}}, ds::kRight, r, color);
    quad(m, {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}}, -ds::kUp, r, color);
    quad(m, {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}, ds::kUp, r, color);
    quad(m, {{hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}}, -ds::kForward, r, color);
    quad(m, {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}, ds::kForward, r, color);
    return m;
}

ds::Mesh frustum(float bottom, float top, float height, int sides, const ds::Color& color, const UvRect& uv,
                 bool capBottom, bool capTop) {
    ds::Mesh m;
    // The normal's upward part, which sets it square to the slanted side: radii 0.5 and 0.25 over
    // height 1 give 0.25, and (1, 0.25) is perpendicular to the side's direction (-0.25, 1).
    const float slope = height > 0.0f ? (bottom - top) / height : 0.0f;
    // One column more than there are sides: the last repeats the first position with u = 1, so the
    // texture doesn't run backwards across the closing side.
    for (int s = 0; s <= sides; ++s) {
        const float a = kTau * static_cast<float>(s) / static_cast<float>(sides);
        const ds::Vec3 radial{std::cos(a), 0.0f, std::sin(a)};
        const ds::Vec3 n = glm::normalize(ds::Vec3{radial.x, slope, radial.z});
        const float u = static_cast<float>(s) / static_cast<float>(sides);
        push(m, radial * bottom, n, inRect(uv, u, 0.0f), color);
        push(m, radial * top + ds::Vec3{0.0f, height, 0.0f}, n, inRect(uv, u, 1.0f), color);
    }
    for (int s = 0; s < sides; ++s) {
        // Columns were pushed as bottom, top pairs, so even indices are at the bottom and odd ones
        // at the top.
        const auto b0 = static_cast<std::uint32_t>(2 * s), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        const float a = kTau * (static_cast<float>(s) + 0.5f) / static_cast<float>(sides);
        const ds::Vec3 out{std::cos(a), 0.0f, std::sin(a)};
        wound(m, b0, b1, t1, out);
        // With a top radius of 0 the top vertices meet in a point and this triangle would have no
        // area.
        if (top > 0.0f) wound(m, b0, t1, t0, out);
    }
    const auto cap = [&](float radius, float y, const ds::Vec3& facing) {
        // Caps get vertices of their own, since the rim needs the cap's flat normal here and the
        // side's normal there.
        const std::uint32_t centre = push(m, {0.0f, y, 0.0f}, facing, inRect(uv, 0.5f, 0.5f), color);
        const auto first = static_cast<std::uint32_t>(m.positions.size());
        for (int s = 0; s <= sides; ++s) {
            const float a = kTau * static_cast<float>(s) / static_cast<float>(sides);
            push(m, {std::cos(a) * radius, y, std::sin(a) * radius}, facing,
                 inRect(uv, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)), color);
        }
        for (int s = 0; s < sides; ++s) {
            wound(m, centre, first + static_cast<std::uint32_t>(s), first + static_cast<std::uint32_t>(s) + 1, facing);
        }
    };
    if (capBottom && bottom > 0.0f) cap(bottom, 0.0f, -ds::kUp);
    if (capTop && top > 0.0f) cap(top, height, ds::kUp);
    return m;
}

ds::Mesh ball(const ds::Vec3& radii, int rings, int segments, float lumpiness, std::uint32_t seed, const ds::Color& color,
              const UvRect& uv) {
    ds::Mesh m;
    // Poles are single points; the seam column repeats the first so the uv can wrap.
    for (int r = 0; r <= rings; ++r) {
        const float polar = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            // The modulo gives the seam column exactly the angle of column 0, free of rounding, so
            // no crack opens there.
            const float a = kTau * static_cast<float>(s % segments) / static_cast<float>(segments);
            const ds::Vec3 dir{std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a)};
            // Each pole is pushed once per column; a shared noise column gives the copies one
            // height, so they stay together.
            const int column = (r == 0 || r == rings) ? 0 : s % segments;
            // Noise of 0.5 leaves the radius alone; with lumpiness 0.2, noise of 0.75 makes it 1.1
            // times as large.
            const float lump = 1.0f + lumpiness * (noise::unit(r, column, seed) - 0.5f) * 2.0f;
            push(m, dir * radii * lump, dir,
                 inRect(uv, static_cast<float>(s) / static_cast<float>(segments), 1.0f - static_cast<float>(r) / static_cast<float>(rings)),
                 color);
        }
    }
    const auto at = [segments](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // The ball is centred on the origin, so the sum of two opposite corners points
            // outwards.
            const ds::Vec3 out = m.positions[at(r, s)] + m.positions[at(r + 1, s + 1)];
            // Cells touching a pole have one edge shrunk to a point, so each keeps one triangle of
            // its two: 4 rings by 6 segments make 6 + 12 + 12 + 6 = 36.
            if (r > 0) wound(m, at(r, s), at(r, s + 1), at(r + 1, s + 1), out);
            if (r < rings - 1) wound(m, at(r, s), at(r + 1, s + 1), at(r + 1, s), out);
        }
    }
    // Lumps tilt the surface away from the plain directions stored above, so the normals are made
    // anew from the displaced mesh.
    if (lumpiness > 0.0f) m.computeNormals();
    return m;
}

ds::Mesh tube(float outer, float inner, float width, int sides, const ds::Color& color) {
    ds::Mesh m;
    const float x0 = -0.5f * width, x1 = 0.5f * width;
    for (int s = 0; s < sides; ++s) {
        const float a0 = kTau * static_cast<float>(s) / static_cast<float>(sides);
        const float a1 = kTau * static_cast<float>(s + 1) / static_cast<float>(sides);
        // The middle angle gives the flat side's true normal, where either edge's angle would lean
        // to one side.
        const float am = 0.5f * (a0 + a1);
        const ds::Vec3 d0{0.0f, std::cos(a0), std::sin(a0)}, d1{0.0f, std::cos(a1), std::sin(a1)};
        const ds::Vec3 dm{0.0f, std::cos(am), std::sin(am)};
        const ds::Vec2 r[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const ds::Vec3 ox0 = ds::Vec3{x0, 0, 0}, ox1 = ds::Vec3{x1, 0, 0};
        // Each side adds four quads: outer wall, inner wall facing the axis, and the two end
        // faces. That is 16 vertices, or 320 for 20 sides.
        quad(m, {ox0 + d0 * outer, ox1 + d0 * outer, ox1 + d1 * outer, ox0 + d1 * outer}, dm, r, color);
        quad(m, {ox0 + d0 * inner, ox1 + d0 * inner, ox1 + d1 * inner, ox0 + d1 * inner}, -dm, r, color);
        quad(m, {ox0 + d0 * inner, ox0 + d0 * outer, ox0 + d1 * outer, ox0 + d1 * inner}, -ds::kRight, r, color);
        quad(m, {ox1 + d0 * inner, ox1 + d0 * outer, ox1 + d1 * outer, ox1 + d1 * inner}, ds::kRight, r, color);
    }
    return m;
}

ds::Mesh loft(const std::vector<std::vector<ds::Vec3>>& rings, const SkinColor& colorOf, bool capEnds) {
    ds::Mesh m;
    if (rings.size() < 2) return m;
    // The first ring sets the count for all: each must have as many points, with point k matching
    // point k of the next ring, or the indexing below runs past its end.
    const std::size_t count = rings.front().size();
    const auto centreOf = [](const std::vector<ds::Vec3>& ring) {
        ds::Vec3 c{0.0f};
        for (const ds::Vec3& p : ring) c += p;
        return c / static_cast<float>(ring.size());
    };
    const float along = 1.0f / static_cast<float>(rings.size() - 1);
    const float round = 1.0f / static_cast<float>(count);
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        const ds::Vec3 centre = 0.5f * (centreOf(rings[r]) + centreOf(rings[r + 1]));
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t j = (k + 1) % count;
            const ds::Vec3 corners[4] = {rings[r][k], rings[r][j], rings[r + 1][j], rings[r + 1][k]};
            // From the middle of the two rings to the middle of this panel. This tells outside
            // from inside without the caller keeping a winding, as long as the section bulges
            // round its centre.
            ds::Vec3 outward = 0.25f * (corners[0] + corners[1] + corners[2] + corners[3]) - centre;
            outward.z = 0.0f;  // skins run along z: outward is across it
            const float u0 = static_cast<float>(r) * along, u1 = u0 + along;
            const float v0 = static_cast<float>(k) * round, v1 = v0 + round;
            const ds::Vec2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
            // A panel whose edge is pinched to a point on both rings has no area and is left out;
            // pinched on one ring, it is still drawn as a triangle.
            if (glm::length(corners[1] - corners[0]) + glm::length(corners[2] - corners[3]) < 1e-6f) continue;
            quad(m, corners, unitOr(outward, ds::kUp), uv, colorOf(static_cast<int>(r), static_cast<int>(k)));
        }
    }
    if (capEnds) {
        const auto cap = [&](const std::vector<ds::Vec3>& ring, const ds::Vec3& facing, const ds::Color& color) {
            const ds::Vec3 c = centreOf(ring);
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t j = (k + 1) % count;
                triangle(m, {c, ring[k], ring[j]}, facing, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, color);
            }
        };
        // The caps take the first ring as the -z end, so rings must run towards +z. Segment
        // numbers outside the skin's range let `colorOf` tell the caps apart: 8 rings have skin
        // segments 0 to 6 and caps -1 and 8.
        cap(rings.front(), -ds::kForward, colorOf(-1, 0));
        cap(rings.back(), ds::kForward, colorOf(static_cast<int>(rings.size()), 0));
    }
    return m;
}

}  // namespace scenes::art::mesh
