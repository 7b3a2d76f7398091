/*
 * Turns a texture name from settings into the pointer a RawImage holds, and turns that pointer
 * back into a name for reading. An unresolved name yields an Error, and the caller then leaves its
 * old target in place.
 */
#include "platform/ui/RawImage.h"

#include <nlohmann/json.hpp>

#include "platform/render/RenderAssets.h"
#include "platform/render/RenderImage.h"

namespace ds {

DS_DEFINE_COMPONENT(RawImage, Graphic)

void FieldTraits<UiTextureRef>::read(const UiTextureRef& v, FieldReading& r) {
    r.text = v.target != nullptr ? v.target->name() : "";
}

namespace detail {

Result<const Texture*> resolveUiTexture(const nlohmann::json& j, const SettingsContext& context) {
    // Null is a valid value that clears the texture, and it is accepted even without an engine.
    if (j.is_null()) return static_cast<const Texture*>(nullptr);
    if (!j.is_string()) return Error{"expected a render image or texture name or null"};
    const std::string& name = j.get_ref<const std::string&>();
    if (context.engine == nullptr) return Error{"no engine to find render image or texture '" + name + "' in"};
    // Render images are tried first, so one hides a texture of the same name.
    if (const RenderImage* image = RenderImage::find(*context.engine, name)) return static_cast<const Texture*>(image);
    if (const Texture2D* picture = renderAssets(*context.engine).findTexture(name)) {
        return static_cast<const Texture*>(picture);
    }
    return Error{"no render image or texture named '" + name + "'"};
}

}  // namespace detail

void RawImage::describe(TypeBuilder<RawImage>& t) {
    t.field("texture", &RawImage::texture).field("uvRect", &RawImage::uvRect);
}

}  // namespace ds
