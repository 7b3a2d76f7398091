/*
 * Edits and checks triangle meshes held as parallel vertex arrays with an index list, three
 * indices to a triangle. Normals, uvs and colours may each be empty, otherwise they hold one value
 * per position; append() keeps to this rule and validate() tests it.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

namespace ds {

void Mesh::computeNormals() {
    // Old normals are discarded, since the loop below adds to zeros.
    normals.assign(positions.size(), Vec3{0.0f});
    // Testing i + 2 skips an incomplete last triangle and avoids subtracting from an unsigned
    // size.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Clockwise fronts in a left-handed frame: (b - a) × (c - a) points out of the front.
        const Vec3 weighted = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cross product's length is twice the triangle's area, so larger triangles pull a
        // shared normal harder.
        normals[a] += weighted;
        normals[b] += weighted;
        normals[c] += weighted;
    }
    for (Vec3& n : normals) {
        const float length = glm::length(n);
        // Vertices without a usable triangle, or whose normals cancel out, get kUp instead of a
        // division by zero.
        n = length > 1e-12f ? n / length : kUp;
    }
}

void Mesh::append(const Mesh& other, const Mat4& placement) {
    // Taken before any vertex is added, because the other mesh's indices must be shifted by the
    // old count. The other mesh must not be this one, as its arrays are read while these grow.
    const auto base = static_cast<std::uint32_t>(positions.size());
    const std::size_t oldCount = positions.size();
    const std::size_t newCount = oldCount + other.positions.size();
    // Normals follow the inverse transpose so that non-uniform scale keeps them perpendicular.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(placement)));

    const auto fill = [&](auto& mine, const auto& theirs, const auto& fallback, auto&& convert) {
        if (mine.empty() && theirs.empty()) return;
        // Fills in for an array this mesh lacked: appending 2 coloured vertices to 3 uncoloured
        // ones gives 3 default colours, then the 2 copied.
        mine.resize(oldCount, fallback);
        if (theirs.empty()) {
            mine.resize(newCount, fallback);
        } else {
            for (const auto& value : theirs) mine.push_back(convert(value));
        }
    };
    for (const Vec3& p : other.positions) positions.push_back(Vec3(placement * Vec4(p, 1.0f)));
    fill(normals, other.normals, kUp, [&](const Vec3& n) {
        const Vec3 moved = normalMatrix * n;
        const float length = glm::length(moved);
        return length > 1e-12f ? moved / length : kUp;
    });
    fill(uvs, other.uvs, Vec2{0.0f}, [](const Vec2& uv) { return uv; });
    fill(colors, other.colors, Color{1.0f}, [](const Color& c) { return c; });
    // A mirroring placement turns clockwise corners anticlockwise: swap two to keep fronts out.
    const bool mirrored = glm::determinant(glm::mat3(placement)) < 0.0f;
    // With base 4, the triangle 0, 1, 2 becomes 4, 5, 6, or 4, 6, 5 when mirrored.
    for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        indices.push_back(base + other.indices[i]);
        indices.push_back(base + other.indices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + other.indices[mirrored ? i + 1 : i + 2]);
    }
}

Vec3 Mesh::boundsMin() const {
    // An empty mesh reports zero for both bounds, the same as a single point at the origin.
    if (positions.empty()) return Vec3{0.0f};
    Vec3 low = positions.front();
    // The minimum is taken per axis, so the result need not be a vertex.
    for (const Vec3& p : positions) low = glm::min(low, p);
    return low;
}

Vec3 Mesh::boundsMax() const {
    if (positions.empty()) return Vec3{0.0f};
    Vec3 high = positions.front();
    for (const Vec3& p : positions) high = glm::max(high, p);
    return high;
}

Status Mesh::validate() const {
    const std::size_t n = positions.size();
    // Empty counts as absent and is allowed.
    const auto lengthOk = [n](std::size_t size) { return size == 0 || size == n; };
    if (!lengthOk(normals.size()) || !lengthOk(uvs.size()) || !lengthOk(colors.size())) {
        return Error{"mesh '" + name + "': vertex arrays differ in length"};
    }
    if (indices.size() % 3 != 0) return Error{"mesh '" + name + "': index count is not a multiple of 3"};
    if (std::any_of(indices.begin(), indices.end(), [n](std::uint32_t i) { return i >= n; })) {
        return Error{"mesh '" + name + "': an index is past the last vertex"};
    }
    return okStatus();
}

void Mesh::shrinkToFit() {
    positions.shrink_to_fit();
    normals.shrink_to_fit();
    uvs.shrink_to_fit();
    colors.shrink_to_fit();
    indices.shrink_to_fit();
}

}  // namespace ds
