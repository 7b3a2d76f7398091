/*
 * Stands in for a push service by starting a routine on the registering component for each
 * delivery. Token handlers are answered from registration itself, while message handlers are
 * stored and served by simulateMessage. An engine without an installed service gets an offline
 * one, created on first use.
 */
#include "platform/sdk/Messaging.h"

#include <memory>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace ds {

namespace {

// Both parameters are taken by value so that the coroutine holds its own copies; the caller's are
// gone when the next frame resumes it.
template <class Args>
Routine deliverNextFrame(std::function<void(const Args&)> handler, Args args) {
    co_await NextFrame{};
    handler(args);
}

}  // namespace

void OfflineMessaging::addTokenReceived(Component& owner, TokenHandler handler) {
    owner.startRoutine(deliverNextFrame<TokenReceivedEventArgs>(std::move(handler), TokenReceivedEventArgs{m_token}));
}

void OfflineMessaging::addMessageReceived(Component& owner, MessageHandler handler) {
    m_messageListeners.push_back({Ref<Component>(owner), std::move(handler)});
}

Task<TaskDone> OfflineMessaging::subscribeAsync(std::string topic) {
    m_subscriptions.push_back(std::move(topic));
    return Task<TaskDone>::endingAfter(1, TaskStatus::Completed);
}

void OfflineMessaging::simulateMessage(std::string from, std::string data) {
    // Listeners whose component is gone are dropped here, not when the component dies.
    std::erase_if(m_messageListeners, [](const auto& l) { return !l.owner; });
    const MessageReceivedEventArgs args{std::move(from), std::move(data)};
    for (const auto& listener : m_messageListeners) {
        Component* owner = listener.owner.get();
        // An inactive owner misses this message but stays registered for later ones.
        if (owner != nullptr && owner->isActiveAndEnabled()) {
            owner->startRoutine(deliverNextFrame<MessageReceivedEventArgs>(listener.handler, args));
        }
    }
}

Messaging& messaging(Engine& engine) {
    if (Messaging* installed = engine.services().find<Messaging>()) return *installed;
    return engine.services().own<Messaging>(std::make_unique<OfflineMessaging>());
}

void installMessaging(Engine& engine, Messaging* sdk) { engine.services().install(sdk); }

}  // namespace ds
