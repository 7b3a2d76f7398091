#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/sdk/Task.h"

namespace ds {

class Engine;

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

/// The SDK the game `engine` runs uses: the installed one, else an offline one of that engine's own.
Messaging& messaging(Engine& engine);
/// Installs `sdk` (nullptr: back to an offline one); the caller keeps ownership, and keeps the
/// SDK alive while it is installed (or the engine lives).
void installMessaging(Engine& engine, Messaging* sdk);

}  // namespace ds
