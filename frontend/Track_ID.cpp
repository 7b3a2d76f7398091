/*
 * Registers the two data fields of a component that has no behaviour of its own.
 */
#include "frontend/Track_ID.h"

#include "platform/ui/Image.h"

namespace game {

DS_DEFINE_COMPONENT(Track_ID, ds::Component)

void Track_ID::describe(ds::TypeBuilder<Track_ID>& t) {
    t.field("level_ID", &Track_ID::level_ID).field("lockImage", &Track_ID::lockImage);
}

}  // namespace game
