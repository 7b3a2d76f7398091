#pragma once

#include "platform/core/Component.h"
#include "platform/sdk/Messaging.h"

namespace game {

/// Registers with the push-messaging SDK, subscribes the device to the game's topic and logs
/// arriving messages. The registration token is a secret and is never logged.
class FBCloud : public ds::Component {
    DS_COMPONENT(FBCloud)
public:
    static constexpr const char* kTopic = "/Dunestrike";

    /// Subscribes to the game's topic (the result is not waited for).
    void Dunestrike();

    static void describe(ds::TypeBuilder<FBCloud>& t);

protected:
    void onStart() override;

private:
    void OnTokenReceived(const ds::TokenReceivedEventArgs& token);
    void OnMessageReceived(const ds::MessageReceivedEventArgs& message);
};

}  // namespace game
