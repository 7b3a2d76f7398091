#include "ai/SkidTrail.h"

#include "platform/core/SceneObject.h"

namespace Torvane {

DS_DEFINE_COMPONENT(SkidTrail, ds::Component)

void SkidTrail::describe(ds::TypeBuilder<SkidTrail>& t) {
    t.field("emitting", &SkidTrail::emitting)
        .field("visible", &SkidTrail::visible)
        .field("startWidth", &SkidTrail::startWidth)
        .field("capacity", &SkidTrail::capacity)
        .property("pointCount", [](const SkidTrail& s) { return s.pointCount(); });
}

void SkidTrail::onCreate() { m_ring.assign(capacity, ds::Vec3(0.0f)); }

void SkidTrail::clear() {
    m_next = 0;
    m_count = 0;
}

std::vector<ds::Vec3> SkidTrail::points() const {
    std::vector<ds::Vec3> out;
    out.reserve(m_count);
    const std::size_t first = (m_next + m_ring.size() - m_count) % (m_ring.empty() ? 1 : m_ring.size());
    for (std::size_t i = 0; i < m_count; ++i) out.push_back(m_ring[(first + i) % m_ring.size()]);
    return out;
}

void SkidTrail::onLateFrame() {
    if (!emitting || m_ring.empty()) return;
    m_ring[m_next] = transform().position();
    m_next = (m_next + 1) % m_ring.size();
    if (m_count < m_ring.size()) ++m_count;
}

}  // namespace Torvane
