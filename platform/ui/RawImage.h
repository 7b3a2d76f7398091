#pragma once

#include "platform/core/Reflection.h"
#include "platform/ui/Graphic.h"

namespace ds {

class Texture;

/// A texture named by a UI field: a render image (a camera's target) or one of the game's
/// pictures, looked up by name in that order among the engine's. Both live as long as the engine.
struct UiTextureRef {
    const Texture* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
};

namespace detail {
Result<const Texture*> resolveUiTexture(const nlohmann::json& j, const SettingsContext& context);
}

template <>
struct FieldTraits<UiTextureRef> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static void read(const UiTextureRef& v, FieldReading& r);
    static Status apply(UiTextureRef& v, const nlohmann::json& j, const SettingsContext& context) {
        auto found = detail::resolveUiTexture(j, context);
        if (!found.ok()) return found.error();
        v.target = found.value();
        return okStatus();
    }
};

/// Shows a texture as it is, tinted by `color`: the minimap camera's image in the race screen.
/// `uvRect` picks the part of the texture shown (x, y, width, height in texture coordinates,
/// v = 0 at the bottom). Without a texture nothing is drawn.
class RawImage : public Graphic {
    DS_COMPONENT(RawImage)
public:
    UiTextureRef texture;
    Vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    static void describe(TypeBuilder<RawImage>& t);
};

}  // namespace ds
