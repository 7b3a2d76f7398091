#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace ds {

/// How a trail's strip is turned: toward the camera (a ribbon of light), or lying flat across
/// its object's up axis (a mark on the ground).
enum class TrailAlignment { View, Ground };
std::span<const std::string_view> enumNames(TrailAlignment);

/// A trail behind its object: while `emitting` it lays a point each time the object has moved
/// `minVertexDistance` on; each point lives `time` seconds of game time, its width going from
/// `startWidth` to `endWidth` and its alpha to 0, and then vanishes. Stopping and starting again
/// leaves a gap rather than a straight line across. The renderer draws it while it is enabled and
/// its object active, tinted by the first material's "_Color" when it has one.
class TrailRenderer : public Renderer {
    DS_COMPONENT(TrailRenderer)
public:
    bool emitting = true;
    float time = 5.0f;               ///< seconds a point lives
    float startWidth = 1.0f;         ///< m, at a new point
    float endWidth = 1.0f;           ///< m, at a point about to vanish
    float minVertexDistance = 0.1f;  ///< m between laid points
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    TrailAlignment alignment = TrailAlignment::View;
    std::size_t capacity = 256;  ///< points kept (2 or more); when full the oldest goes first

    struct Point {
        Vec3 position{0.0f};
        double birth = 0.0;          ///< game time it was laid
        bool startsSegment = false;  ///< not joined to the point before it
    };

    std::size_t pointCount() const { return m_count; }
    /// Oldest first; `index` < pointCount().
    const Point& point(std::size_t index) const;
    /// 0 for a point laid now, 1 for one about to vanish.
    float ageFraction(const Point& p, double now) const;
    void clear();

    static void describe(TypeBuilder<TrailRenderer>& t);

protected:
    void onCreate() override;
    void onLateFrame() override;

private:
    void lay(const Vec3& position, double now);
    void fitCapacity();

    std::vector<Point> m_ring;  // sized once: laying points allocates nothing
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    bool m_wasEmitting = false;
};

}  // namespace ds
