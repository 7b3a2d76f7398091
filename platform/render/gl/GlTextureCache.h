#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/render/Texture2D.h"
#include "platform/render/gl/GlName.h"

namespace ds {

/// Game textures on the GPU, uploaded on first use and again whenever their revision changes,
/// with their wrap, filter and mipmap settings. Keyed by address and revision: a texture's
/// revision is unique in the process, so a texture made later at a freed one's address uploads
/// anew. Needs a current GL context.
class GlTextureCache {
public:
    GlTextureCache();
    /// The texture's GL name; a texture without pixels, or anything not a Texture2D, reads as white.
    GLuint find(const Texture* texture);
    GLuint white() const { return m_white.get(); }
    /// A soft round spot, white with alpha falling to 0 at the rim: the particles' sprite.
    GLuint softSpot() const { return m_softSpot.get(); }
    /// Smoothly filtered mipmapped textures blend two mip levels (on) or sample the nearest one
    /// (off: half the texel reads, for software rendering). Applies to the uploads made already.
    void setTrilinear(bool on);

private:
    struct Entry {
        GlTexture texture;
        std::uint64_t revision = 0;
        bool blendsMipLevels = false;  // smooth filter with mipmaps: the filter setTrilinear changes
    };
    void upload(GLuint name, const Texture2D& source) const;
    GLint minifyingFilter() const { return m_trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST; }

    std::unordered_map<const Texture2D*, Entry> m_entries;
    GlTexture m_white;
    GlTexture m_softSpot;
    bool m_trilinear = true;
};

}  // namespace ds
