#include "platform/render/gl/ShadowMap.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace ds {

void ShadowMap::setQuality(ShadowQuality quality, int texels) {
    const int size = quality == ShadowQuality::Off ? 0 : std::clamp(texels, 64, 4096);
    m_quality = quality;
    if (size == m_size) return;
    m_size = size;
    m_texture.reset();
    m_framebuffer.reset();
    if (size == 0) return;
    m_texture = GlTexture(gl::genTexture());
    glBindTexture(GL_TEXTURE_2D, m_texture.get());
    // 16 bits part the sun's box into steps of a few millimetres, finer than the offset against
    // acne; the map is half the size of a 24-bit one (kept in 32 bits by the software renderer).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    // Linear filtering on a comparison sampler gives four compared texels blended per lookup.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    m_framebuffer = Framebuffer(framebuffer);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_texture.get(), 0);
    // glDrawBuffers, not glDrawBuffer: the one both OpenGL 3.3 and OpenGL ES 3.0 have.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        // No shadows rather than a broken frame.
        m_texture.reset();
        m_framebuffer.reset();
        m_size = 0;
        m_quality = ShadowQuality::Off;
    }
}

void ShadowMap::fit(const Vec3& focus, const Vec3& forward, const Vec3& toSun) {
    // Most of the box ahead of the camera, where the visible shadows are.
    Vec3 flatForward(forward.x, 0.0f, forward.z);
    const float flatLength = glm::length(flatForward);
    flatForward = flatLength > 1e-4f ? flatForward / flatLength : Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 centre = focus + flatForward * (m_boxSize * 0.3f);

    const Vec3 sun = glm::normalize(toSun);
    const Vec3 up = std::abs(sun.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
    // A view at the origin looking down the rays; the box centre is then snapped in its plane.
    const Mat4 view = glm::lookAt(Vec3(0.0f), -sun, up);
    Vec3 lightCentre = Vec3(view * Vec4(centre, 1.0f));
    const float texel = m_boxSize / static_cast<float>(m_size > 0 ? m_size : 1024);
    lightCentre.x = std::floor(lightCentre.x / texel) * texel;
    lightCentre.y = std::floor(lightCentre.y / texel) * texel;
    const float half = m_boxSize * 0.5f;
    const float depthHalf = kDepthRange * 0.5f;
    // In view space the rays run along -z: the box spans lightCentre.z ± depthHalf.
    const Mat4 projection = glm::ortho(lightCentre.x - half, lightCentre.x + half, lightCentre.y - half,
                                       lightCentre.y + half, -lightCentre.z - depthHalf, -lightCentre.z + depthHalf);
    m_lightViewProjection = projection * view;
}

Mat4 ShadowMap::worldToMap() const {
    const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    return bias * m_lightViewProjection;
}

void ShadowMap::beginPass() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.get());
    glViewport(0, 0, m_size, m_size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace ds
