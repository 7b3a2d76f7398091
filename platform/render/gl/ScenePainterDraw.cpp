/*
 * Draws one camera's view of the items that beginFrame() gathered. draw() begins the frame if this
 * engine and frame number have not been begun, builds the view-projection matrix, then culls the
 * items and picks a shader variant for each one left. The passes follow in a fixed order: opaque
 * items, sky, transparent items, effects, each relying on the colour and depth left by those
 * before. The lists for order, programs and distances live in Impl and are refilled for each
 * camera, so draws must not overlap on one painter.
 */
#include "platform/render/gl/ScenePainter.h"

#include <algorithm>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Camera.h"
#include "platform/render/gl/Frustum.h"
#include "platform/render/gl/SceneShaders.h"
#include "platform/render/gl/ScenePainterImpl.h"

namespace ds {

using namespace scene_painting;

namespace {

/// How far the eye is from a box (0 inside it): the order of opaque draws, nearest first, so the
/// depth test rejects hidden pixels before they are shaded.
float distanceToBox(const Vec3& eye, const Vec3& min, const Vec3& max) {
    // On each axis at most one of the two differences is positive, and neither is when the eye
    // lies between the sides. For a box from -1 to 1 on each axis and an eye at (4, 0, 5), the
    // result is the length of (3, 0, 4), which is 5.
    return glm::length(glm::max(glm::max(min - eye, eye - max), Vec3(0.0f)));
}

}  // namespace

void ScenePainter::Impl::drawSky(const Mat4& viewProjection, const Vec3& eye) {
    const SkyProgram* sky = programs.sky(stars > 0.0f, fog);
    if (sky == nullptr) return;
    glEnable(GL_DEPTH_TEST);
    // Under GL_LESS a fragment at depth 1 would fail against a depth buffer cleared to 1.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(sky->program.id());
    const Mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(sky->inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(sky->camera, 1, glm::value_ptr(eye));
    glUniform1f(sky->stars, stars);
    glUniform3fv(sky->zenith, 1, glm::value_ptr(zenith));
    glUniform3fv(sky->horizon, 1, glm::value_ptr(horizon));
    glUniform3fv(sky->ground, 1, glm::value_ptr(ground));
    glUniform3fv(sky->fogColor, 1, glm::value_ptr(fogColor));
    glUniform1f(sky->fogDensity, fogDensity);
    // create() gives this vertex array no attributes, so the vertex shader has no vertex data to
    // read.
    glBindVertexArray(emptyVertexArray.get());
    glDrawArrays(GL_TRIANGLES, 0, scene_shaders::kSkyVertexCount);
    // Back to what draw() set up, since the passes after the sky share this state.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Uniform values belong to a program object, so this runs at each switch to another program. It
// also leaves that program in use, which drawItem() needs for its own uniforms.
void ScenePainter::Impl::setFrameUniforms(const MeshProgram& p, const Mat4& viewProjection, const Vec3& eye) {
    glUseProgram(p.program.id());
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(p.cameraPosition, 1, glm::value_ptr(eye));
    // The texture units match draw(): item textures on unit 0, the shadow map on unit 1.
    glUniform1i(p.mainTex, 0);
    glUniform1i(p.shadowMap, 1);
    glUniform3fv(p.sunDirection, 1, glm::value_ptr(toSun));
    glUniform3fv(p.sunColor, 1, glm::value_ptr(sunColor));
    glUniform3fv(p.ambient, 1, glm::value_ptr(ambient));
    glUniform1f(p.reflection, reflection);
    glUniform3fv(p.skyZenith, 1, glm::value_ptr(zenith));
    glUniform3fv(p.skyHorizon, 1, glm::value_ptr(horizon));
    glUniform3fv(p.skyGround, 1, glm::value_ptr(ground));
    glUniform3fv(p.fogColor, 1, glm::value_ptr(fogColor));
    glUniform1f(p.fogDensity, fogDensity);
    const Mat4 toMap = shadows.worldToMap();
    glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(toMap));
    // With no map the size is 0, and the division must be avoided.
    const float texel = shadows.size() > 0 ? 1.0f / static_cast<float>(shadows.size()) : 0.0f;
    glUniform1f(p.shadowTexel, texel);
    // One and a half shadow texels, in metres. A 70 m box over 1024 texels has texels of about
    // 0.068 m, so the offset is about 0.103 m.
    glUniform1f(p.shadowOffset, shadows.boxSize() * texel * 1.5f);
}

MeshVariant ScenePainter::Impl::variantOf(const Item& item) const {
    MeshVariant v;
    // Only Standard items are lit, so transparent ones get no highlight and no shadow lookups
    // either.
    v.lit = item.kind == Kind::Standard;
    v.flatNormals = v.lit && !item.mesh->hasNormals;
    // GlTextureCache::find() answers a missing picture with the white texture, so an item with
    // that name needs no sampling.
    v.textured = item.texture != textures.white();
    v.fog = fog;
    // A matte surface has neither highlight nor reflection, so it skips their arithmetic.
    v.specular = v.lit && quality.specular && item.glossiness > 0.0f;
    // Zero taps until a shadow map has been drawn, so no variant compares against a map without
    // valid contents.
    v.shadowTaps = v.lit && shadowsDrawn && item.receiveShadows ? quality.shadowTaps : 0;
    return v;
}

// Expects setFrameUniforms() to have run for this program and the item's texture to be bound on
// unit 0.
void ScenePainter::Impl::drawItem(const MeshProgram& p, const Item& item) {
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(item.normalMatrix));
    glUniform4fv(p.color, 1, glm::value_ptr(item.color));
    glUniform4fv(p.uvTransform, 1, glm::value_ptr(item.uvTransform));
    glUniform1f(p.glossiness, item.glossiness);
    if (item.twoSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // A front runs clockwise as seen from its side; the view's z-flip converts coordinates, not
        // the picture, so on screen it still runs clockwise. A mirroring placement turns it over.
        glFrontFace(item.mirrored ? GL_CCW : GL_CW);
    }
    glBindVertexArray(item.mesh->vertexArray.get());
    // Arrays the mesh lacks read these constants.
    if (!item.mesh->hasColors) glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    if (!item.mesh->hasNormals) glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
    // Needs no check: GL ignores the constant wherever the vertex array has location 2 enabled.
    glVertexAttrib2f(2, 0.0f, 0.0f);
    // The null pointer is an offset of 0 into the index buffer recorded in the vertex array.
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += item.mesh->indexCount / 3;
}

void ScenePainter::draw(const Engine& engine, const Camera& camera) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    draw(engine, camera, viewport[2], viewport[3]);
}

void ScenePainter::draw(const Engine& engine, const Camera& camera, int targetWidth, int targetHeight) {
    if (!m_impl) return;
    Impl& s = *m_impl;
    // The first camera of a frame begins it if nobody has; later cameras with the same engine and
    // frame number reuse the gathered items.
    if (s.begunEngine != &engine || s.begunFrame != engine.time().frameCount()) beginFrame(engine);
    s.stats = Stats{};
    // A side of zero, as a minimised window may have, counts as 1, which keeps the aspect finite
    // and above zero.
    const float aspect = static_cast<float>(std::max(targetWidth, 1)) / static_cast<float>(std::max(targetHeight, 1));
    Mat4 projection;
    if (camera.orthographic) {
        // orthographicSize is half the view's height: 5 at 16:9 shows 10 units by about 17.8.
        const float halfHeight = camera.orthographicSize;
        const float halfWidth = halfHeight * aspect;
        projection = glm::orthoRH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, camera.nearClipPlane,
                                     camera.farClipPlane);
    } else {
        projection = glm::perspectiveRH_NO(glm::radians(camera.fieldOfView), aspect, camera.nearClipPlane,
                                           camera.farClipPlane);
    }
    // Applied before the frustum is taken from the matrix, so culling follows the shifted picture.
    projection = Camera::withLensShift(projection, camera.lensShift);
    const Mat4 viewProjection = projection * camera.worldToCameraMatrix();
    const Vec3 eye = camera.transform().position();
    const Frustum view = Frustum::of(viewProjection);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadows.texture());
    // Unit 0 must be active again, because the passes below bind item textures without selecting a
    // unit.
    glActiveTexture(GL_TEXTURE0);

    // What this camera sees, each with its shader variant and its distance from the eye.
    s.itemPrograms.assign(s.items.size(), nullptr);
    s.itemDistances.assign(s.items.size(), 0.0f);
    for (std::uint32_t i = 0; i < s.items.size(); ++i) {
        const Impl::Item& item = s.items[i];
        // A skipped item keeps its null program, which is how both passes below know to leave it
        // out. An item whose variant yields no program drops out the same way.
        if (!inMask(camera.cullingMask, item.layer) || !view.intersects(item.boundsMin, item.boundsMax)) continue;
        s.itemPrograms[i] = s.programs.mesh(s.variantOf(item));
        s.itemDistances[i] = distanceToBox(eye, item.boundsMin, item.boundsMax);
    }

    // Opaque: grouped by shader variant and texture, to keep state changes few, each group nearest
    // first, so the depth test turns hidden pixels away before they are shaded.
    s.order.clear();
    for (std::uint32_t i = 0; i < s.items.size(); ++i) {
        if (s.items[i].kind != Kind::Transparent && s.itemPrograms[i] != nullptr) s.order.push_back(i);
    }
    std::sort(s.order.begin(), s.order.end(), [&s](std::uint32_t a, std::uint32_t b) {
        const MeshProgram* x = s.itemPrograms[a];
        const MeshProgram* y = s.itemPrograms[b];
        // std::less gives a total order over unrelated pointers, which the built-in comparison
        // does not promise.
        if (x != y) return std::less<const MeshProgram*>()(x, y);
        if (s.items[a].texture != s.items[b].texture) return s.items[a].texture < s.items[b].texture;
        if (s.itemDistances[a] != s.itemDistances[b]) return s.itemDistances[a] < s.itemDistances[b];
        // std::sort is not stable; the index settles ties, so equal items keep the order they were
        // gathered in.
        return a < b;
    });
    const MeshProgram* current = nullptr;
    // glGenTextures never returns 0, so the first texture gets bound whatever unit 0 held before.
    GLuint boundTexture = 0;
    for (std::uint32_t index : s.order) {
        const Impl::Item& item = s.items[index];
        const MeshProgram& wanted = *s.itemPrograms[index];
        if (current != &wanted) {
            current = &wanted;
            s.setFrameUniforms(wanted, viewProjection, eye);
        }
        if (item.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, item.texture);
            boundTexture = item.texture;
        }
        s.drawItem(*current, item);
    }

    // After the opaque items, so the depth test spares the sky pixels they hide. Before the
    // transparent ones, because they write no depth and a later sky would paint over them.
    if (s.drawSkyPass) s.drawSky(viewProjection, eye);

    // Transparent: far to near, blended over what is there, leaving the depth buffer alone.
    s.order.clear();
    for (std::uint32_t i = 0; i < s.items.size(); ++i) {
        if (s.items[i].kind == Kind::Transparent && s.itemPrograms[i] != nullptr) s.order.push_back(i);
    }
    if (!s.order.empty()) {
        std::sort(s.order.begin(), s.order.end(), [&s, &eye](std::uint32_t a, std::uint32_t b) {
            // Compares centres, not nearest points, so large or interlocking surfaces may still
            // blend in the wrong order.
            return glm::distance(s.items[a].centre, eye) > glm::distance(s.items[b].centre, eye);
        });
        glEnable(GL_BLEND);
        // Alpha has its own source factor so that coverage adds up: 0.5 over an opaque 1 stays 1,
        // where GL_SRC_ALPHA would lower it to 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        // The sky may have switched programs since the opaque pass. Without the reset, an item
        // sharing the last opaque variant would skip glUseProgram and draw with the wrong program.
        current = nullptr;
        for (std::uint32_t index : s.order) {
            const Impl::Item& item = s.items[index];
            // Distance decides the order here, so variants can alternate and the same program may
            // be set up several times.
            if (current != s.itemPrograms[index]) {
                current = s.itemPrograms[index];
                s.setFrameUniforms(*current, viewProjection, eye);
            }
            glBindTexture(GL_TEXTURE_2D, item.texture);
            s.drawItem(*current, item);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    s.drawEffects(camera, viewProjection, eye);

    // Front face, culling and blending return to GL's defaults, so code that draws next does not
    // inherit the last item's settings.
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // glClear also obeys the depth mask; left off, the next depth clear would do nothing.
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace ds
