/*
 * Builds the painter and holds the calls that configure and query it; all of its state lives in
 * Impl. create() is what makes an Impl here, so a default-constructed or moved-from painter
 * ignores the setters and answers the queries with false, Off or zeros. Changes that make the
 * current shadow map useless clear shadowsDrawn, and until that is set again meshes are drawn
 * without shadows and the map's size reads as 0.
 */
#include "platform/render/gl/ScenePainter.h"

#include <cmath>
#include <cstddef>

#include "platform/render/gl/ScenePainterImpl.h"

namespace ds {

using namespace scene_painting;

namespace {

Mesh unitBox() {
    Mesh box;
    box.name = "collider box";
    // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z, so corner 5 is (0.5,
    // -0.5, 0.5). Each corner is shared by three faces and cannot hold one face's normal, so the
    // box has none.
    for (int i = 0; i < 8; ++i) {
        box.positions.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    }
    box.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return box;
}

// The radius is 1, unlike the box, whose side is 1, so each position is also its own unit normal.
Mesh unitSphere() {
    constexpr int kRings = 8, kSegments = 12;
    Mesh sphere;
    sphere.name = "collider sphere";
    for (int r = 0; r <= kRings; ++r) {
        const float polar = glm::pi<float>() * static_cast<float>(r) / kRings;
        // Runs to kSegments inclusive: the last column repeats the first one's place, giving 13
        // vertices per ring.
        for (int s = 0; s <= kSegments; ++s) {
            const float azimuth = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
            const Vec3 p(std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth));
            sphere.positions.push_back(p);
            sphere.normals.push_back(p);
        }
    }
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            // a and b are the same column on neighbouring rings, 13 apart: ring 1, segment 0 gives
            // a = 13 and b = 26. At the poles one triangle of each pair has no area.
            const auto a = static_cast<std::uint32_t>(r * (kSegments + 1) + s);
            const auto b = a + kSegments + 1;
            sphere.indices.insert(sphere.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return sphere;
}

}  // namespace

Result<ScenePainter> ScenePainter::create() {
    auto impl = std::make_unique<Impl>();
    // A failure returns before any painter exists, and impl's destructor frees what was made.
    if (Status prepared = impl->programs.prepare(); !prepared.ok()) return prepared.error();

    // For draws that read no vertex arrays: a core profile context still demands a bound vertex
    // array object.
    impl->emptyVertexArray = GlVertexArray(gl::genVertexArray());
    impl->effectVertexArray = GlVertexArray(gl::genVertexArray());
    impl->effectBuffer = GlBuffer(gl::genBuffer());
    glBindVertexArray(impl->effectVertexArray.get());
    // glVertexAttribPointer records the buffer bound at that moment, so the buffer must be bound
    // before the attributes are described. The locations differ from those of meshes, where 1 is
    // the normal and 3 the colour.
    glBindBuffer(GL_ARRAY_BUFFER, impl->effectBuffer.get());
    constexpr auto stride = static_cast<GLsizei>(sizeof(EffectVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(EffectVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(EffectVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(EffectVertex, color)));
    glBindVertexArray(0);

    impl->box = GpuMesh::upload(unitBox());
    impl->sphere = GpuMesh::upload(unitSphere());
    impl->shadows.setQuality(impl->quality.shadows, impl->quality.shadowMapTexels);
    impl->shadows.setBoxSize(impl->quality.shadowBoxMetres);
    impl->textures.setTrilinear(impl->quality.trilinear);
    ScenePainter painter;
    painter.m_impl = std::move(impl);
    return painter;
}

// Defaulted here, where Impl is a complete type; the unique_ptr could not destroy it from the
// header alone.
ScenePainter::ScenePainter() = default;
ScenePainter::~ScenePainter() = default;
ScenePainter::ScenePainter(ScenePainter&&) noexcept = default;
ScenePainter& ScenePainter::operator=(ScenePainter&&) noexcept = default;

void ScenePainter::setDrawColliders(bool draw) {
    if (m_impl) m_impl->drawColliders = draw;
}
bool ScenePainter::drawColliders() const { return m_impl && m_impl->drawColliders; }
void ScenePainter::setShadowQuality(ShadowQuality quality) {
    if (!m_impl) return;
    m_impl->shadows.setQuality(quality);
    m_impl->shadowsDrawn = false;
}
ShadowQuality ScenePainter::shadowQuality() const { return m_impl ? m_impl->shadows.quality() : ShadowQuality::Off; }
void ScenePainter::setQuality(const RenderQualitySettings& settings) {
    if (!m_impl) return;
    // Kept whole because variantOf() reads the highlight and shadow tap settings from it for each
    // item.
    m_impl->quality = settings;
    m_impl->shadows.setQuality(settings.shadows, settings.shadowMapTexels);
    m_impl->shadows.setBoxSize(settings.shadowBoxMetres);
    m_impl->textures.setTrilinear(settings.trilinear);
    m_impl->shadowsDrawn = false;
    // Another quality draws with other variants.
    m_impl->programs.releaseVariants();
}
void ScenePainter::forgetMeshes() {
    if (!m_impl) return;
    m_impl->meshes.prune();
    m_impl->programs.releaseVariants();
    // The last scene's shadows are no use to the next one's first frame.
    m_impl->shadowsDrawn = false;
}
int ScenePainter::programVariants() const { return m_impl ? m_impl->programs.variantCount() : 0; }
ScenePainter::Stats ScenePainter::lastStats() const { return m_impl ? m_impl->stats : Stats{}; }
ScenePainter::Stats ScenePainter::shadowStats() const { return m_impl ? m_impl->shadowStats : Stats{}; }
// A map kept from an earlier frame still counts as drawn, so the frame it was drawn in is compared
// as well: shadowFrame 10 with begunFrame 11 gives false.
bool ScenePainter::shadowMapRedrawn() const {
    return m_impl && m_impl->shadowsDrawn && m_impl->shadowEngine == m_impl->begunEngine &&
           m_impl->shadowFrame == m_impl->begunFrame;
}
int ScenePainter::shadowMapSize() const { return m_impl && m_impl->shadowsDrawn ? m_impl->shadows.size() : 0; }

}  // namespace ds
