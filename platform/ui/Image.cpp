/*
 * Holds an image's reflected settings and keeps its fill amount in range. The amount is clamped
 * both when set through code and when read, because reflection binds the stored member itself
 * rather than the setter.
 */
#include "platform/ui/Image.h"

#include <algorithm>

namespace ds {

namespace {
// Both name tables follow the order of their enum's enumerators.
constexpr std::string_view kImageTypeNames[] = {"Simple", "Sliced", "Filled"};
constexpr std::string_view kFillMethodNames[] = {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
}  // namespace

std::span<const std::string_view> enumNames(ImageType) { return kImageTypeNames; }
std::span<const std::string_view> enumNames(FillMethod) { return kFillMethodNames; }

DS_DEFINE_COMPONENT(Image, Graphic)

void Image::describe(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite)
        .field("imageType", &Image::imageType)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("fillAmount", &Image::m_fillAmount)
        .field("preserveAspect", &Image::preserveAspect)
        .primary("fillAmount");
}

// A data file can set the field past the range; readers still get 0..1.
float Image::fillAmount() const { return std::clamp(m_fillAmount, 0.0f, 1.0f); }

// For example, 1.3 is stored as 1 and -0.2 as 0.
void Image::setFillAmount(float amount) { m_fillAmount = std::clamp(amount, 0.0f, 1.0f); }

}  // namespace ds
