#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/ui/Graphic.h"

namespace ds {

enum class ImageType { Simple, Sliced, Filled };
std::span<const std::string_view> enumNames(ImageType);

/// How a Filled image reveals itself as fillAmount grows.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
std::span<const std::string_view> enumNames(FillMethod);

/// A picture (a sprite the game draws itself, by name), tinted by `color`, optionally partly
/// filled (progress bars, radial timers). Sliced stretches the sprite's middle and keeps its
/// corners (panels and buttons of any size); preserveAspect fits Simple and Filled pictures into
/// the rectangle without stretching them.
class Image : public Graphic {
    DS_COMPONENT(Image)
public:
    std::string sprite;  ///< empty: a plain rectangle in `color`
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    /// Where the fill starts: for Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; radial
    /// fills 0..3 counting bottom, right, top, left (Radial360: the edge the sweep starts from).
    int fillOrigin = 0;
    /// Radial fills: the sweep turns clockwise (false: counter-clockwise). Radial90 and Radial180
    /// cover the same quarter or half either way, starting from its other side.
    bool fillClockwise = true;
    bool preserveAspect = false;

    /// 0..1, the revealed part of a Filled image.
    float fillAmount() const;
    /// Clamped to 0..1.
    void setFillAmount(float amount);

    static void describe(TypeBuilder<Image>& t);

private:
    float m_fillAmount = 1.0f;
};

}  // namespace ds
