#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace game {

/// Freezes game time behind the no-connection page while the device has no network. Leaving its
/// scene gives the time scale back (1), so no frozen time follows the player into the next scene.
class CheckInternet : public ds::Component {
    DS_COMPONENT(CheckInternet)
public:
    ds::Ref<ds::SceneObject> checkInternetPage;

    static void describe(ds::TypeBuilder<CheckInternet>& t);

protected:
    void onFrame() override;
    void onDestroy() override;
};

}  // namespace game
