#include "platform/ui/Graphic.h"

namespace ds {

DS_DEFINE_COMPONENT(Graphic, Component)

void Graphic::describe(TypeBuilder<Graphic>& t) {
    t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace ds
