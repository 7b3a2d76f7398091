#include "ai/TyreSmoke.h"

namespace Torvane {

DS_DEFINE_COMPONENT(TyreSmoke, ds::Component)

void TyreSmoke::describe(ds::TypeBuilder<TyreSmoke>& t) {
    t.property("isPlaying", [](const TyreSmoke& s) { return s.isPlaying(); })
        .operation("Play", &TyreSmoke::Play)
        .operation("Stop", &TyreSmoke::Stop);
}

}  // namespace Torvane
