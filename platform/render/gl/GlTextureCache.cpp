/*
 * Hands out GL texture names for game pictures and sends their pixels to the GPU only when needed.
 * find() looks a picture up by address and compares revisions; a new or changed picture goes
 * through upload(), which sets its pixels, filters and wrap together. Whatever cannot be drawn
 * from gets the plain white texture made in the constructor. setTrilinear() and upload() both take
 * the smooth mipmap filter from minifyingFilter(), so textures uploaded before and after a switch
 * end up sampled alike.
 */
#include "platform/render/gl/GlTextureCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ds {

namespace {

Texture2D makeSoftSpot() {
    constexpr int kSize = 64;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize * kSize * 4), 255);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Distances are taken at pixel centres, so the spot is symmetric: x = 0 gives about
            // -0.984 and x = 63 gives +0.984.
            const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
            // Without the limit of 1 the bell would rise again outside the rim: in the corners r
            // is about 1.39, which would give an alpha of about 0.88 instead of 0.
            const float r = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
            // A smooth bell: dense in the middle, nothing at the rim, so overlapping puffs read as one cloud.
            const float a = (1.0f - r * r) * (1.0f - r * r);
            rgba[static_cast<std::size_t>((y * kSize + x) * 4 + 3)] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
        }
    }
    Texture2D spot("soft spot", kSize, kSize, std::move(rgba));
    spot.wrap = TextureWrap::Clamp;
    return spot;
}

}  // namespace

GlTextureCache::GlTextureCache() {
    m_white = GlTexture(gl::genTexture());
    upload(m_white.get(), Texture2D::white());
    m_softSpot = GlTexture(gl::genTexture());
    upload(m_softSpot.get(), makeSoftSpot());
}

void GlTextureCache::setTrilinear(bool on) {
    if (on == m_trilinear) return;
    m_trilinear = on;
    for (const auto& [picture, entry] : m_entries) {
        // Other entries keep their filter: a mipmap filter on a texture without mip levels makes
        // it incomplete in GL.
        if (!entry.blendsMipLevels || !entry.texture) continue;
        glBindTexture(GL_TEXTURE_2D, entry.texture.get());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minifyingFilter());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Leaves the texture bound on the active unit.
void GlTextureCache::upload(GLuint name, const Texture2D& source) const {
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 of a Texture2D is its bottom row, as GL expects: no flip.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.width(), source.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 source.pixels().data());
    const bool nearest = source.filter == TextureFilter::Nearest;
    if (source.mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST_MIPMAP_NEAREST : minifyingFilter());
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = source.wrap == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

GLuint GlTextureCache::find(const Texture* texture) {
    const auto* picture = dynamic_cast<const Texture2D*>(texture);
    if (picture == nullptr || picture->width() <= 0 || picture->height() <= 0) return m_white.get();
    if (auto found = m_entries.find(picture); found != m_entries.end() && found->second.revision == picture->revision()) {
        return found->second.texture.get();
    }
    const auto expected = static_cast<std::size_t>(picture->width()) * static_cast<std::size_t>(picture->height()) * 4;
    // glTexImage2D trusts the dimensions and would read past a shorter buffer. Returning before
    // the map is touched leaves no half-made entry.
    if (picture->pixels().size() != expected) return m_white.get();
    Entry& entry = m_entries[picture];
    // A changed picture keeps its GL name and only gets new contents, so names handed out earlier
    // stay valid.
    if (!entry.texture) entry.texture = GlTexture(gl::genTexture());
    upload(entry.texture.get(), *picture);
    entry.blendsMipLevels = picture->mipmaps && picture->filter != TextureFilter::Nearest;
    entry.revision = picture->revision();
    picture->releasePaintedPixels();
    return entry.texture.get();
}

}  // namespace ds
