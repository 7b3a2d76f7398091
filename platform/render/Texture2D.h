#pragma once

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Texture.h"

namespace ds {

/// A picture the game makes itself (procedural art), by name. The headless model keeps its name
/// and size; the window's renderer uploads the pixels.
class Texture2D : public Texture {
public:
    Texture2D(std::string name, int width, int height) : Texture(std::move(name), width, height) {}

    /// The platform's plain white 1×1 texture ("blur everywhere" as a mask, "no tint" as a map).
    static const Texture2D& white();
};

/// A texture named by a component field; textures live in `renderAssets()`, which outlives every
/// component, so the pointer never dangles.
struct Texture2DRef {
    const Texture2D* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
};

namespace detail {
Result<const Texture2D*> resolveTexture(const nlohmann::json& j);
}

template <>
struct FieldTraits<Texture2DRef> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static void read(const Texture2DRef& v, FieldReading& r) { r.text = v.target ? v.target->name() : ""; }
    static Status apply(Texture2DRef& v, const nlohmann::json& j, const SettingsContext&) {
        auto found = detail::resolveTexture(j);
        if (!found.ok()) return found.error();
        v.target = found.value();
        return okStatus();
    }
};

}  // namespace ds
