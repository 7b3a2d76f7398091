#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/render/gl/GlName.h"

namespace ds {

class GraphicsBackend;
class RenderImage;
class Texture;
class Texture2D;

namespace glimage {
inline void deleteFramebuffer(GLuint name) { glDeleteFramebuffers(1, &name); }
}  // namespace glimage
using GlFramebuffer = GlName<&glimage::deleteFramebuffer>;

/// The GPU side of the images the frame pipeline draws into and samples. A render image gets a
/// colour texture and a framebuffer on first use (and a depth texture once it is drawn into by a
/// camera); pooled images are the same objects frame after frame, so steady frames allocate no
/// texture. A picture (`Texture2D`: masks, UI textures) is uploaded on first use and again when
/// its revision changes. The screen image stands for the default framebuffer. Needs the context;
/// dies before it.
class GlImageCache {
public:
    struct Target {
        GlFramebuffer framebuffer;
        GlTexture color;
        GlTexture depth;
        int width = 0;
        int height = 0;
    };

    GlImageCache() = default;
    ~GlImageCache() { clear(); }
    GlImageCache(const GlImageCache&) = delete;
    GlImageCache& operator=(const GlImageCache&) = delete;

    /// The backend the images are told hold their GPU copies, so that one going tells it.
    void setOwner(GraphicsBackend* owner) { m_owner = owner; }
    /// The image the default framebuffer stands for (never given textures); nullptr: none.
    void setScreen(const RenderImage* screen) { m_screen = screen; }
    bool isScreen(const RenderImage& image) const { return &image == m_screen; }

    /// The framebuffer of `image` (0 for the screen), made or remade to the image's size;
    /// `withDepth` adds a depth texture for a camera to draw with.
    GLuint framebuffer(const RenderImage& image, bool withDepth);
    /// The depth texture of `image`, or 0 when it has none (yet).
    GLuint depthTexture(const RenderImage& image) const;
    /// Whether a camera has drawn into `image` at its present size, so its picture can stand.
    bool holdsCameraPicture(const RenderImage& image) const;
    /// The texture that samples `texture`: a render image's colour or the uploaded picture; 0 for
    /// the screen, which cannot be sampled.
    GLuint sampled(const Texture& texture);

    /// `image` is gone: its GL objects go with it.
    void forget(const RenderImage& image) { m_targets.erase(&image); }
    /// Drops every GL object (a resize makes the old sizes useless).
    void clear();

    /// glGenTextures and glTexImage2D calls made so far (tests show steady frames make none).
    std::uint64_t textureAllocations() const { return m_allocations; }
    std::size_t targetCount() const { return m_targets.size(); }

private:
    struct Picture {
        GlTexture texture;
        std::uint64_t revision = 0;
    };
    GlTexture allocate(GLint internalFormat, int width, int height, GLenum format, GLenum type, const void* pixels);
    Target& targetOf(const RenderImage& image);
    GLuint upload(const Texture2D& picture);

    GraphicsBackend* m_owner = nullptr;
    const RenderImage* m_screen = nullptr;
    std::unordered_map<const RenderImage*, Target> m_targets;
    std::unordered_map<const Texture2D*, Picture> m_pictures;  // pictures live for the process
    std::uint64_t m_allocations = 0;
};

}  // namespace ds
