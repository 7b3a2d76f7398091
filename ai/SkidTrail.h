#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Torvane {

/// The model of a skid mark: while `emitting` it lays points at its object's position every frame,
/// keeping the newest `capacity` of them; the renderer draws them as a strip `startWidth` wide
/// while `visible`.
class SkidTrail : public ds::Component {
    DS_COMPONENT(SkidTrail)
public:
    bool emitting = true;
    bool visible = true;
    float startWidth = 0.1f;   ///< m
    std::size_t capacity = 256;

    /// The laid points, oldest first (a copy; for the renderer and tests).
    std::vector<ds::Vec3> points() const;
    std::size_t pointCount() const { return m_count; }
    void clear();

    static void describe(ds::TypeBuilder<SkidTrail>& t);

protected:
    void onCreate() override;
    void onLateFrame() override;

private:
    std::vector<ds::Vec3> m_ring;
    std::size_t m_next = 0;
    std::size_t m_count = 0;
};

}  // namespace Torvane
