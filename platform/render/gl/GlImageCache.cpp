/*
 * Makes and finds the GL textures and framebuffers behind render images and pictures, keyed by the
 * object's address. Render images go through targetOf(), which rebuilds the colour texture and
 * framebuffer when the size changes; framebuffer() adds depth on request, and sampled() hands out
 * the colour or an uploaded picture. allocate() is the shared first step: it leaves the new
 * texture bound on a spare unit, so its callers set the parameters next and then go back to unit
 * 0.
 */
#include "platform/render/gl/GlImageCache.h"

#include <array>

#include "platform/core/Log.h"
#include "platform/render/RenderImage.h"
#include "platform/render/Texture2D.h"

namespace ds {

namespace {
constexpr GLenum kSpareUnit = 15;  // GL 3.3 guarantees 16 units per stage

// Acts on the texture bound to the active unit. GL's default minifying filter reads mipmaps, and
// these images have only level 0, so without this they would be incomplete and not sample
// properly.
void clampedLinear(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
}  // namespace

namespace {
#if defined(DUNESTRIKE_GLES)
constexpr GLint kByteImageFormat = GL_RGBA8;
constexpr GLenum kByteImageLayout = GL_RGBA;
#else
// Byte images in blue-green-red-alpha order, the window's own: the software renderer copies
// between images of that layout on its fast path (the scene filtered up to the screen costs a
// fraction of the general path). Unsized, so that the driver keeps the layout it is given.
constexpr GLint kByteImageFormat = GL_RGBA;
constexpr GLenum kByteImageLayout = GL_BGRA;
#endif
}  // namespace

// Returns with the spare unit active and the new texture bound to it, ready for the caller's
// parameters. Null `pixels` reserves storage with undefined contents.
GlTexture GlImageCache::allocate(GLint internalFormat, int width, int height, GLenum format, GLenum type,
                                 const void* pixels) {
    // Images are made mid-frame, between a pass's bindings: work on a unit nothing draws with.
    glActiveTexture(GL_TEXTURE0 + kSpareUnit);
    GlTexture texture(gl::genTexture());
    // The name and its storage count separately, so one call adds 2, and a render image with
    // colour and depth adds 4.
    ++m_allocations;
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
    ++m_allocations;
    return texture;
}

// The returned reference survives other images being added, since unordered_map does not move its
// elements, but not forget() or clear().
GlImageCache::Target& GlImageCache::targetOf(const RenderImage& image) {
    Target& target = m_targets[&image];
    image.setHeldBy(m_owner);
    if (target.color && target.width == image.width() && target.height == image.height()) return target;
    // Made mid-frame (an effect asks for a new image): the caller's framebuffer stays bound.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // Drops colour, framebuffer and depth together. An image going from 1280x720 to 640x360 has no
    // depth texture until framebuffer() is next asked for one.
    target = Target{};
    target.width = image.width();
    target.height = image.height();
    const bool half = image.format() == RenderFormat::RgbaHalf;
    if (half) {
        target.color = allocate(GL_RGBA16F, target.width, target.height, GL_RGBA, GL_HALF_FLOAT, nullptr);
    } else {
        target.color = allocate(kByteImageFormat, target.width, target.height, kByteImageLayout, GL_UNSIGNED_BYTE, nullptr);
    }
    clampedLinear(GL_LINEAR);
    target.framebuffer = GlFramebuffer([] {
        GLuint name = 0;
        glGenFramebuffers(1, &name);
        return name;
    }());
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color.get(), 0);
    // Unit 0 ends up active whichever unit the caller had selected.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    // A fresh image reads as transparent black, not as whatever the driver's memory held.
    GLfloat clear[4];
    // The clear colour is context-wide state, so the caller's value is read here and put back
    // after the clear.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return target;
}

// Leaves the image's framebuffer bound, while the screen gives 0 and binds nothing. Depth, once
// added, stays through later calls without `withDepth` until the size changes.
GLuint GlImageCache::framebuffer(const RenderImage& image, bool withDepth) {
    if (isScreen(image)) return 0;
    Target& target = targetOf(image);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer.get());
    if (withDepth && !target.depth) {
        target.depth = allocate(GL_DEPTH_COMPONENT24, target.width, target.height, GL_DEPTH_COMPONENT,
                                GL_UNSIGNED_INT, nullptr);
        // Depth is read unblended: a mix of near and far across an edge would lie on neither
        // surface.
        clampedLinear(GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.depth.get(), 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::warningOnce("GlImageCache.incomplete", "render image framebuffer is incomplete; frames may be blank");
        }
    }
    return target.framebuffer.get();
}

// Only looks up, so asking about an image that was never drawn makes nothing.
GLuint GlImageCache::depthTexture(const RenderImage& image) const {
    auto found = m_targets.find(&image);
    return found == m_targets.end() ? 0 : found->second.depth.get();
}

// Depth is added only by framebuffer() with `withDepth`, so its presence marks a camera's drawing.
// The size test rejects an image resized since its target was made.
bool GlImageCache::holdsCameraPicture(const RenderImage& image) const {
    auto found = m_targets.find(&image);
    if (found == m_targets.end() || !found->second.depth) return false;
    return found->second.width == image.width() && found->second.height == image.height();
}

GLuint GlImageCache::upload(const Texture2D& picture) {
    Picture& slot = m_pictures[&picture];
    if (slot.texture && slot.revision == picture.revision()) return slot.texture.get();
    const bool hasPixels = !picture.pixels().empty();
    static constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
    slot.texture = allocate(GL_RGBA8, hasPixels ? picture.width() : 1, hasPixels ? picture.height() : 1, GL_RGBA,
                            GL_UNSIGNED_BYTE, hasPixels ? picture.pixels().data() : kWhite.data());
    slot.revision = picture.revision();
    // Comes after glTexImage2D has copied the pixels; `hasPixels` was settled earlier, so nothing
    // below needs them.
    picture.releasePaintedPixels();
    const bool nearest = picture.filter == TextureFilter::Nearest;
    if (picture.mipmaps && hasPixels) {
        // This and the parameters below act on the texture allocate() left bound, so the unbinding
        // has to come last.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = picture.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return slot.texture.get();
}

// A render image not drawn yet gets its target here and reads as transparent black; a texture of
// neither known kind reads as white.
GLuint GlImageCache::sampled(const Texture& texture) {
    if (const auto* image = dynamic_cast<const RenderImage*>(&texture)) {
        if (isScreen(*image)) {
            Log::warningOnce("GlImageCache.screen", "an image effect sampled the screen; it reads as white");
            return upload(Texture2D::white());
        }
        return targetOf(*image).color.get();
    }
    if (const auto* picture = dynamic_cast<const Texture2D*>(&texture)) return upload(*picture);
    return upload(Texture2D::white());
}

// The map's keys are dereferenced here, so each listed image must still be alive: one that goes
// away has to be dropped with forget() first.
void GlImageCache::clear() {
    for (const auto& [image, target] : m_targets) image->setHeldBy(nullptr);
    m_targets.clear();
    m_pictures.clear();
}

}  // namespace ds
