/*
 * Turns the frame's trails and particles into one list of camera-facing or ground-aligned quads
 * and draws it with alpha blending. The trail and particle lists, the clock and the fog values
 * come from shared state that gather fills, so it must have run earlier in the frame. Trail
 * vertices go first and particle vertices after them, which lets one buffer upload serve two draws
 * with different textures. GL state is touched only once there is something to draw and a program
 * to draw it with.
 */
#include "platform/render/gl/ScenePainter.h"

#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/ScenePainterImpl.h"

namespace ds {

using namespace scene_painting;

namespace {

// Splits the quad into triangles a-b-c and a-c-d, six vertices without an index buffer. Corners
// must be given in order around the edge; a crossed order would fold the quad over itself.
void pushQuad(std::vector<EffectVertex>& out, const EffectVertex& a, const EffectVertex& b, const EffectVertex& c,
              const EffectVertex& d) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    out.push_back(a);
    out.push_back(c);
    out.push_back(d);
}

}  // namespace

void ScenePainter::Impl::drawEffects(const Camera& camera, const Mat4& viewProjection, const Vec3& eye) {
    const Vec3 right = camera.transform().right();
    const Vec3 up = camera.transform().up();
    effectVertices.clear();
    // Trails: a strip across each run of points, its width and alpha following each point's age.
    for (const TrailRenderer* trail : trails) {
        if (!inMask(camera.cullingMask, trail->object().layer())) continue;
        Color tint = trail->color;
        if (!trail->sharedMaterials.empty() && trail->sharedMaterials.front().target != nullptr) {
            tint *= trail->sharedMaterials.front().target->getVector(colorId).value_or(Vec4(1.0f));
        }
        const Vec3 groundUp = trail->transform().up();
        const std::size_t n = trail->pointCount();
        Vec3 previousLeft{0.0f}, previousRight{0.0f};
        Color previousColor{0.0f};
        for (std::size_t i = 0; i < n; ++i) {
            const TrailRenderer::Point& p = trail->point(i);
            // A point that starts a segment is never linked to the one before it. With five points
            // and startsSegment set on point 3, quads span 0-1, 1-2 and 3-4, and the gap between 2
            // and 3 stays open.
            const bool joined = i > 0 && !p.startsSegment;
            const bool hasNext = i + 1 < n && !trail->point(i + 1).startsSegment;
            // The direction runs from the previous neighbour to the next, so both quads meeting at
            // a point share one edge and the strip bends without a crack. At the end of a run the
            // point itself stands in for the absent neighbour.
            const Vec3 from = joined ? trail->point(i - 1).position : p.position;
            const Vec3 to = hasNext ? trail->point(i + 1).position : p.position;
            Vec3 along = to - from;
            if (glm::length(along) < 1e-5f) along = Vec3(0.0f, 0.0f, 1.0f);
            // Ground trails lie flat against the object's up vector; the others turn their width
            // toward the eye.
            Vec3 across = trail->alignment == TrailAlignment::Ground ? glm::cross(groundUp, along)
                                                                      : glm::cross(along, eye - p.position);
            const float acrossLength = glm::length(across);
            // The cross product vanishes when the trail runs along the up or view direction.
            // Camera right then replaces it, which avoids a division by zero.
            across = acrossLength > 1e-6f ? across / acrossLength : right;
            const float age = trail->ageFraction(p, now);
            // With startWidth 0.4, endWidth 0.2 and age 0.5, the full width is 0.3, so each edge
            // sits 0.15 from the point and the alpha is half the tint's.
            const float halfWidth = 0.5f * glm::mix(trail->startWidth, trail->endWidth, age);
            const Color color(Vec3(tint), tint.a * (1.0f - age));
            const Vec3 left = p.position - across * halfWidth;
            const Vec3 rightEdge = p.position + across * halfWidth;
            if (joined) {
                pushQuad(effectVertices, {previousLeft, {0.0f, 0.5f}, previousColor},
                         {previousRight, {1.0f, 0.5f}, previousColor}, {rightEdge, {1.0f, 0.5f}, color},
                         {left, {0.0f, 0.5f}, color});
            }
            previousLeft = left;
            previousRight = rightEdge;
            previousColor = color;
        }
    }
    // Marks where trails end and particles begin: the count for the first draw and the start index
    // for the second.
    const std::size_t trailVertexCount = effectVertices.size();
    // Particles: squares facing the camera.
    for (const ParticleSystem* system : particles) {
        if (!inMask(camera.cullingMask, system->object().layer())) continue;
        for (const ParticleSystem::Particle& p : system->particles()) {
            const float f = ParticleSystem::lifeFraction(p);
            const float half = 0.5f * glm::mix(system->startSize, system->endSize, f);
            const Color color = glm::mix(system->startColor, system->endColor, f);
            const Vec3 r = right * half, u = up * half;
            pushQuad(effectVertices, {p.position - r - u, {0.0f, 0.0f}, color}, {p.position + r - u, {1.0f, 0.0f}, color},
                     {p.position + r + u, {1.0f, 1.0f}, color}, {p.position - r + u, {0.0f, 1.0f}, color});
        }
    }
    if (effectVertices.empty()) return;
    const EffectProgram* effect = programs.effect(fog);
    if (effect == nullptr) return;

    glEnable(GL_DEPTH_TEST);
    // Opaque surfaces still hide effects through the depth test, but effects write no depth, so
    // one translucent quad cannot cut out another behind it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own source factor of one. Alpha 0.5 over an opaque target gives 0.5 + 0.5 =
    // 1, where the colour factors would leave 0.75 and make the target partly see-through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(effect->program.id());
    glUniformMatrix4fv(effect->viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(effect->camera, 1, glm::value_ptr(eye));
    glUniform1i(effect->texture, 0);
    glUniform3fv(effect->fogColor, 1, glm::value_ptr(fogColor));
    glUniform1f(effect->fogDensity, fogDensity);
    glBindVertexArray(effectVertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, effectBuffer.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectVertices.size() * sizeof(EffectVertex)),
                 effectVertices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    if (trailVertexCount > 0) {
        glBindTexture(GL_TEXTURE_2D, textures.white());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(trailVertexCount));
    }
    if (effectVertices.size() > trailVertexCount) {
        glBindTexture(GL_TEXTURE_2D, textures.softSpot());
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(trailVertexCount),
                     static_cast<GLsizei>(effectVertices.size() - trailVertexCount));
    }
    stats.drawCalls += 2;
    stats.triangles += static_cast<std::int64_t>(effectVertices.size() / 3);
    // Depth writes must come back on because glClear obeys the mask too; a later depth clear would
    // otherwise do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace ds
