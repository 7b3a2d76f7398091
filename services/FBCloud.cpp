/*
 * On start, hooks both handlers to the messaging SDK and then asks for the topic; the handlers do
 * nothing but log.
 */
#include "services/FBCloud.h"

#include "platform/core/Log.h"

namespace game {

DS_DEFINE_COMPONENT(FBCloud, ds::Component)

void FBCloud::describe(ds::TypeBuilder<FBCloud>& t) { t.operation("Dunestrike", &FBCloud::Dunestrike); }

void FBCloud::onStart() {
    ds::Messaging& sdk = ds::messaging(engine());
    // Handlers go in before the subscription request, so they are in place for whatever it brings.
    sdk.addTokenReceived(*this, [this](const ds::TokenReceivedEventArgs& token) { OnTokenReceived(token); });
    sdk.addMessageReceived(*this, [this](const ds::MessageReceivedEventArgs& message) { OnMessageReceived(message); });
    Dunestrike();
}

// The cast drops the returned result, so neither outcome is reported.
void FBCloud::Dunestrike() { (void)ds::messaging(engine()).subscribeAsync(kTopic); }

void FBCloud::OnTokenReceived(const ds::TokenReceivedEventArgs& /*token*/) {
    ds::Log::info("Received Registration Token: ");
}

void FBCloud::OnMessageReceived(const ds::MessageReceivedEventArgs& message) {
    ds::Log::info("Received a new message from: {}", message.from);
}

}  // namespace game
