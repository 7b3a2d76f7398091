/*
 * Keeps a moving object's recent positions as timed points in a fixed-size ring, oldest at m_first
 * and m_count of them live. Each late frame first matches the ring to capacity, then drops expired
 * points from the old end, and only then may lay a new one at the other end. Readers go through
 * point() and ageFraction(), which hide the wrap-around and turn birth times into fade progress.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>
#include <array>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace ds {

std::span<const std::string_view> enumNames(TrailAlignment) {
    static constexpr std::array<std::string_view, 2> kNames = {"View", "Ground"};
    return kNames;
}

DS_DEFINE_COMPONENT(TrailRenderer, Renderer)

void TrailRenderer::describe(TypeBuilder<TrailRenderer>& t) {
    t.field("emitting", &TrailRenderer::emitting)
        .field("time", &TrailRenderer::time)
        .field("startWidth", &TrailRenderer::startWidth)
        .field("endWidth", &TrailRenderer::endWidth)
        .field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .field("color", &TrailRenderer::color)
        .field("alignment", &TrailRenderer::alignment)
        .field("capacity", &TrailRenderer::capacity)
        .property("pointCount", [](const TrailRenderer& r) { return r.pointCount(); });
}

void TrailRenderer::onCreate() { m_ring.assign(std::max<std::size_t>(capacity, 2), Point{}); }

void TrailRenderer::fitCapacity() {
    const std::size_t wanted = std::max<std::size_t>(capacity, 2);
    if (m_ring.size() == wanted) return;
    // Keep the newest points that fit.
    std::vector<Point> kept(wanted);
    const std::size_t keep = std::min(m_count, wanted);
    // Copied oldest first to the front, so m_first can restart at 0: with 5 points and room for 3,
    // indices 2, 3 and 4 survive.
    for (std::size_t i = 0; i < keep; ++i) kept[i] = point(m_count - keep + i);
    m_ring = std::move(kept);
    m_first = 0;
    m_count = keep;
}

const TrailRenderer::Point& TrailRenderer::point(std::size_t index) const {
    DS_ASSERT(index < m_count, "a trail point index must be below pointCount()");
    return m_ring[(m_first + index) % m_ring.size()];
}

float TrailRenderer::ageFraction(const Point& p, double now) const {
    // Also keeps a zero lifetime out of the division below.
    if (time <= 0.0f) return 1.0f;
    return std::clamp(static_cast<float>((now - p.birth) / static_cast<double>(time)), 0.0f, 1.0f);
}

void TrailRenderer::clear() {
    m_first = 0;
    m_count = 0;
}

void TrailRenderer::lay(const Vec3& position, double now) {
    // A full ring gives up its oldest point, so the write below lands in the slot just freed.
    if (m_count == m_ring.size()) {
        m_first = (m_first + 1) % m_ring.size();
        --m_count;
    }
    Point& p = m_ring[(m_first + m_count) % m_ring.size()];
    p.position = position;
    p.birth = now;
    // The emptiness test covers a trail cleared or fully expired while still emitting.
    p.startsSegment = !m_wasEmitting || m_count == 0;
    ++m_count;
}

void TrailRenderer::onLateFrame() {
    fitCapacity();
    const double now = engine().time().time();
    // Points are laid in time order, so the first one still young enough ends the search.
    while (m_count > 0 && now - m_ring[m_first].birth >= static_cast<double>(time)) {
        m_first = (m_first + 1) % m_ring.size();
        --m_count;
    }
    if (!emitting) {
        m_wasEmitting = false;
        return;
    }
    const Vec3 here = transform().position();
    // The emptiness test must come first, since point(m_count - 1) needs a point to exist.
    const bool farEnough = m_count == 0 || !m_wasEmitting ||
                           glm::length(here - point(m_count - 1).position) >= minVertexDistance;
    if (farEnough) lay(here, now);
    m_wasEmitting = true;
}

}  // namespace ds
