#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/sdk/Task.h"

namespace ds {

struct TokenReceivedEventArgs {
    std::string token;  ///< the device's registration token; secret, never to be logged
};

struct MessageReceivedEventArgs {
    std::string from;  ///< the sender (a topic such as "/topics/..." or a server id)
    std::string data;
};

/// The push-messaging SDK as the game uses it. Handlers run on the main thread on a later frame,
/// and only while the component that registered them lives and is active.
class Messaging {
public:
    using TokenHandler = std::function<void(const TokenReceivedEventArgs&)>;
    using MessageHandler = std::function<void(const MessageReceivedEventArgs&)>;

    virtual ~Messaging() = default;
    virtual void addTokenReceived(Component& owner, TokenHandler handler) = 0;
    virtual void addMessageReceived(Component& owner, MessageHandler handler) = 0;
    virtual Task<TaskDone> subscribeAsync(std::string topic) = 0;
};

/// The offline SDK: a registration token is issued to each new token handler, subscriptions are
/// recorded, and tests deliver messages with `simulateMessage`.
class OfflineMessaging final : public Messaging {
public:
    void addTokenReceived(Component& owner, TokenHandler handler) override;
    void addMessageReceived(Component& owner, MessageHandler handler) override;
    Task<TaskDone> subscribeAsync(std::string topic) override;

    /// Delivers a message from `from` to every live handler, on a later frame.
    void simulateMessage(std::string from, std::string data = {});
    const std::vector<std::string>& subscriptions() const { return m_subscriptions; }
    /// The token the offline SDK issues (tests check it never reaches the log).
    const std::string& token() const { return m_token; }

private:
    template <class Args>
    struct Listener {
        Ref<Component> owner;
        std::function<void(const Args&)> handler;
    };
    std::vector<Listener<MessageReceivedEventArgs>> m_messageListeners;
    std::vector<std::string> m_subscriptions;
    std::string m_token = "offline-registration-token-7f3a9c";
};

/// The SDK the game uses: the installed one, else a process-wide offline one.
Messaging& messaging();
/// Installs `sdk` (nullptr: back to the offline one); the caller keeps ownership.
void installMessaging(Messaging* sdk);

}  // namespace ds
