#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/TrailRenderer.h"

namespace Torvane {

/// A skid mark: while `emitting` it lays a dark strip `startWidth` wide on the ground under its
/// object, shown while `visible`; the marks fade after `fadeTime` seconds. The drawing is a
/// ds::TrailRenderer on the same object, made at creation when there is none, which this
/// component keeps in step every frame.
class SkidTrail : public ds::Component {
    DS_COMPONENT(SkidTrail)
public:
    bool emitting = true;
    bool visible = true;
    float startWidth = 0.1f;   ///< m
    float fadeTime = 6.0f;     ///< s a mark stays
    std::size_t capacity = 256;

    /// The laid points, oldest first (a copy; for tests).
    std::vector<ds::Vec3> points() const;
    std::size_t pointCount() const;
    void clear();
    /// The trail that draws the marks; null before creation.
    ds::TrailRenderer* trail() const { return m_trail.get(); }

    static void describe(ds::TypeBuilder<SkidTrail>& t);

protected:
    void onCreate() override;
    void onLateFrame() override;

private:
    void sync();

    ds::Ref<ds::TrailRenderer> m_trail;
};

}  // namespace Torvane
