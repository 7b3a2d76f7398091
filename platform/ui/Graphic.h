#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace ds {

/// Something the UI draws (a label, an image): its tint and whether pointers hit it. A hit on a
/// graphic goes to the nearest enabled control (Button, Slider, ...) on its object or above it,
/// so a button's label passes clicks to its button. Base of Text and Image.
class Graphic : public Component {
    DS_COMPONENT(Graphic)
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};  ///< rgba 0..1
    /// False: pointers pass through to whatever lies below.
    bool raycastTarget = true;

    static void describe(TypeBuilder<Graphic>& t);
};

}  // namespace ds
