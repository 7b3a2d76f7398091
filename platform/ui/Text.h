#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/ui/Graphic.h"

namespace ds {

/// Where a label's text sits within its rectangle.
enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
std::span<const std::string_view> enumNames(TextAlignment);

/// A text label. Scripts comparing a reference to a label compare its text.
class Text : public Graphic {
    DS_COMPONENT(Text)
public:
    std::string text;
    int fontSize = 14;  ///< canvas units
    TextAlignment alignment = TextAlignment::UpperLeft;
    /// A rim around the glyphs, so the text reads over any picture (a bright sky, a busy road).
    /// Transparent: none.
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 2.0f;  ///< canvas units

    static void describe(TypeBuilder<Text>& t);
};

}  // namespace ds
