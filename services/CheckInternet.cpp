/*
 * Polls the network state on each frame instead of waiting for an event, and writes the page's
 * visibility and the engine's time scale afresh each time, so it keeps no record of the previous
 * state.
 */
#include "services/CheckInternet.h"

#include "platform/core/Engine.h"
#include "platform/sdk/Network.h"

namespace game {

DS_DEFINE_COMPONENT(CheckInternet, ds::Component)

void CheckInternet::describe(ds::TypeBuilder<CheckInternet>& t) {
    t.field("checkInternetPage", &CheckInternet::checkInternetPage);
}

void CheckInternet::onFrame() {
    ds::SceneObject* page = checkInternetPage.get();
    switch (ds::network(engine()).reachability()) {
        case ds::NetworkReachability::NotReachable:
            engine().time().setTimeScale(0.0f);
            if (page != nullptr) page->setActive(true);
            break;
        case ds::NetworkReachability::ReachableViaCarrierDataNetwork:
        case ds::NetworkReachability::ReachableViaLocalAreaNetwork:
            if (page != nullptr) page->setActive(false);
            // Written on each connected frame, so another time scale set elsewhere does not last
            // here.
            engine().time().setTimeScale(1.0f);
            break;
    }
}

void CheckInternet::onDestroy() {
    engine().time().setTimeScale(1.0f);
}

}  // namespace game
