/*
 * Registers a label's fields for reflection, with its text as the primary one, and supplies the
 * alignment names.
 */
#include "platform/ui/Text.h"

namespace ds {

namespace {
// Row by row from the top, in the enumerators' order; reordering one list alone would mislabel
// alignments.
constexpr std::string_view kAlignmentNames[] = {
    "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight",
};
}  // namespace

std::span<const std::string_view> enumNames(TextAlignment) { return kAlignmentNames; }

DS_DEFINE_COMPONENT(Text, Graphic)

void Text::describe(TypeBuilder<Text>& t) {
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("outlineColor", &Text::outlineColor)
        .field("outlineWidth", &Text::outlineWidth)
        .primary("text");
}

}  // namespace ds
