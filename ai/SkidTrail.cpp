/*
 * Keeps a trail renderer on the same object in step with this component's plain fields. Other code
 * sets the fields, and sync copies them to the renderer once at creation and again in each late
 * step. The point queries and clear go straight to the renderer and cope with its absence before
 * creation.
 */
#include "ai/SkidTrail.h"

#include "platform/core/SceneObject.h"
#include "platform/render/TrailRenderer.h"

namespace Torvane {

DS_DEFINE_COMPONENT(SkidTrail, ds::Component)

void SkidTrail::describe(ds::TypeBuilder<SkidTrail>& t) {
    t.field("emitting", &SkidTrail::emitting)
        .field("visible", &SkidTrail::visible)
        .field("startWidth", &SkidTrail::startWidth)
        .field("fadeTime", &SkidTrail::fadeTime)
        .field("capacity", &SkidTrail::capacity)
        .property("pointCount", [](const SkidTrail& s) { return s.pointCount(); });
}

void SkidTrail::onCreate() {
    ds::TrailRenderer* trail = getComponent<ds::TrailRenderer>();
    // A renderer already on the object keeps its own colour, alignment and vertex spacing; only a
    // new one gets these values.
    if (trail == nullptr) {
        trail = &object().addComponent<ds::TrailRenderer>();
        trail->color = ds::Color(0.08f, 0.07f, 0.06f, 0.7f);
        trail->alignment = ds::TrailAlignment::Ground;
        trail->minVertexDistance = 0.15f;
    }
    // Capacity is passed on only here and not in sync, so changing the field after creation has no
    // effect on the renderer.
    trail->capacity = capacity;
    m_trail = *trail;
    sync();
}

void SkidTrail::sync() {
    ds::TrailRenderer* trail = m_trail.get();
    if (trail == nullptr) return;
    trail->emitting = emitting;
    trail->startWidth = startWidth;
    // Equal widths at both ends keep the mark from tapering as it ages.
    trail->endWidth = startWidth;
    trail->time = fadeTime;
    // Compared first so that setEnabled is called only on a real change, not on every frame.
    if (trail->enabled() != visible) trail->setEnabled(visible);
}

// The trail lays its points in its own late step, which comes after this one (it was made
// later), so it sees this frame's emitting flag.
void SkidTrail::onLateFrame() { sync(); }

std::size_t SkidTrail::pointCount() const {
    const ds::TrailRenderer* trail = m_trail.get();
    return trail != nullptr ? trail->pointCount() : 0;
}

void SkidTrail::clear() {
    if (ds::TrailRenderer* trail = m_trail.get()) trail->clear();
}

std::vector<ds::Vec3> SkidTrail::points() const {
    std::vector<ds::Vec3> out;
    const ds::TrailRenderer* trail = m_trail.get();
    if (trail == nullptr) return out;
    out.reserve(trail->pointCount());
    for (std::size_t i = 0; i < trail->pointCount(); ++i) out.push_back(trail->point(i).position);
    return out;
}

}  // namespace Torvane
