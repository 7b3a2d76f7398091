#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ds {

/// Lays out a table whose rows are made one by one (the end screens' result rows): the active
/// children of its object that have a RectTransform are stacked from the top of its rectangle
/// down, in child order, each centred across at its own height (sizeDelta.y), `spacing` apart.
/// It arranges them at late frame, so rows made during a frame are in place before it is drawn
/// and before the next frame's clicks are hit-tested.
class UiRowStack : public Component {
    DS_COMPONENT(UiRowStack)
public:
    float spacing = 8.0f;     ///< canvas units between rows
    float paddingTop = 0.0f;  ///< canvas units above the first row

    /// Places the rows now.
    void arrange();

    static void describe(TypeBuilder<UiRowStack>& t);

protected:
    void onLateFrame() override { arrange(); }
};

}  // namespace ds
