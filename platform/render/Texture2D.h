#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Texture.h"

namespace ds {

/// How a texture repeats past its edges and how it is sampled between texels.
enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Linear, Nearest };

/// A picture the game makes itself (procedural art), by name: RGBA bytes, row 0 at the bottom
/// (texture coordinate v = 0), so a uv of (0, 0) is the picture's bottom-left corner. The headless
/// model keeps the pixels; the window's renderer uploads them on first use and again whenever
/// `revision()` changes. A texture made with a size but no pixels reads as white.
class Texture2D : public Texture {
public:
    Texture2D(std::string name, int width, int height) : Texture(std::move(name), width, height) {}
    /// `rgba` holds width × height × 4 bytes; a shorter or longer array is a bug.
    Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
    /// Pixels painted on first use: only a renderer asks for them, so runs that draw nothing
    /// never pay for the game's procedural pictures. `paint` returns width × height × 4 bytes.
    Texture2D(std::string name, int width, int height, std::function<std::vector<std::uint8_t>()> paint);

    const std::vector<std::uint8_t>& pixels() const {
        if (m_pixels.empty() && m_paint) paintNow();
        return m_pixels;
    }
    /// A painted picture's pixels go once the renderer holds them (it asks again only when the
    /// revision changes); a later `pixels()` paints them anew. Pixels given, not painted, stay.
    void releasePaintedPixels() const {
        if (m_paint) std::vector<std::uint8_t>().swap(m_pixels);
    }
    /// Replaces the pixels (same size); the renderer uploads them again.
    void setPixels(std::vector<std::uint8_t> rgba);
    std::uint64_t revision() const { return m_revision; }

    TextureWrap wrap = TextureWrap::Repeat;
    TextureFilter filter = TextureFilter::Linear;
    bool mipmaps = true;

    /// The platform's plain white 1×1 texture ("blur everywhere" as a mask, "no tint" as a map).
    static const Texture2D& white();

private:
    void paintNow() const;

    mutable std::vector<std::uint8_t> m_pixels;
    mutable std::function<std::vector<std::uint8_t>()> m_paint;
    std::uint64_t m_revision = 0;
};

/// A texture named by a component field; textures live in the engine's `renderAssets`, which
/// outlives every component of its scenes, so the pointer never dangles.
struct Texture2DRef {
    const Texture2D* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
};

namespace detail {
Result<const Texture2D*> resolveTexture(const nlohmann::json& j, const SettingsContext& context);
}

template <>
struct FieldTraits<Texture2DRef> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static void read(const Texture2DRef& v, FieldReading& r) { r.text = v.target ? v.target->name() : ""; }
    static Status apply(Texture2DRef& v, const nlohmann::json& j, const SettingsContext& context) {
        auto found = detail::resolveTexture(j, context);
        if (!found.ok()) return found.error();
        v.target = found.value();
        return okStatus();
    }
};

}  // namespace ds
