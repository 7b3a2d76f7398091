#pragma once

#include <array>

#include "platform/core/Math.h"
#include "platform/render/Matrix.h"

namespace ds {

/// The six planes of the volume a view-projection matrix maps into OpenGL's clip cube (a camera's
/// view, or the sun's box for the shadow map), for testing bounding boxes against.
struct Frustum {
    std::array<Vec4, 6> planes{};  ///< inside where dot(xyz, p) + w >= 0

    static Frustum of(const Mat4& viewProjection) {
        Frustum f;
        const auto row = [&viewProjection](int i) {
            return Vec4(viewProjection[0][i], viewProjection[1][i], viewProjection[2][i], viewProjection[3][i]);
        };
        const Vec4 w = row(3);
        for (int axis = 0; axis < 3; ++axis) {
            f.planes[static_cast<std::size_t>(axis * 2)] = w + row(axis);
            f.planes[static_cast<std::size_t>(axis * 2 + 1)] = w - row(axis);
        }
        return f;
    }

    /// False only when the axis-aligned box lies wholly outside one of the planes (a box near a
    /// corner may pass and be clipped by GL, which is only a little wasted work).
    bool intersects(const Vec3& min, const Vec3& max) const {
        for (const Vec4& p : planes) {
            // The box's corner farthest along the plane's normal.
            const Vec3 far(p.x >= 0.0f ? max.x : min.x, p.y >= 0.0f ? max.y : min.y, p.z >= 0.0f ? max.z : min.z);
            if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0.0f) return false;
        }
        return true;
    }
};

}  // namespace ds
