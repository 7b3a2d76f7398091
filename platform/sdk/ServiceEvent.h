#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ds {

/// An SDK event (an ad became ready, a video paid its reward) and the handlers registered with
/// it, called in registration order on the main thread. Handlers bound to a component hold it
/// weakly: once the component is destroyed they are skipped and dropped, so a service that lives
/// across scenes keeps no handler of a scene that has gone. Registering the same handler twice
/// calls it twice, as SDK event lists do. Handlers added while the event runs first run at the
/// next invoke.
template <class... Args>
class ServiceEvent {
public:
    using Handler = std::function<void(Args...)>;
    /// Names a handler added with addListener, for removeListener.
    using ListenerId = std::uint64_t;

    ServiceEvent() = default;
    ServiceEvent(const ServiceEvent&) = delete;
    ServiceEvent& operator=(const ServiceEvent&) = delete;

    ListenerId addListener(Handler handler) {
        return push(
            [handler = std::move(handler)](Args... args) {
                handler(args...);
                return true;
            },
            nullptr);
    }

    /// Calls `(target->*method)(args...)` while the target lives.
    template <class T, class Method>
        requires std::is_base_of_v<Component, T> && std::invocable<Method, T&, Args...>
    ListenerId bind(Ref<T> target, Method method) {
        return push(
            [target, method](Args... args) {
                T* t = target.get();
                if (t == nullptr || t->isDestroying()) return false;
                std::invoke(method, *t, args...);
                return true;
            },
            [target] {
                const T* t = target.get();
                return t != nullptr && !t->isDestroying();
            });
    }

    void removeListener(ListenerId id) {
        for (auto& listener : m_listeners) {
            if (listener->id == id) listener->removed = true;
        }
        compact();
    }

    /// Live handlers (ones whose component is gone are counted until the next invoke or bind).
    std::size_t listenerCount() const {
        std::size_t count = 0;
        for (const auto& listener : m_listeners) count += listener->removed ? 0u : 1u;
        return count;
    }

    void invoke(Args... args) {
        ++m_invokeDepth;
        // Each handler lives in its own allocation: growing the list never moves the one running.
        const std::size_t count = m_listeners.size();
        for (std::size_t i = 0; i < count; ++i) {
            Listener& listener = *m_listeners[i];
            if (!listener.removed && !listener.call(args...)) listener.removed = true;
        }
        --m_invokeDepth;
        compact();
    }

private:
    struct Listener {
        ListenerId id = 0;
        std::function<bool(Args...)> call;  ///< false once its target is gone
        std::function<bool()> alive;        ///< null for handlers without a target
        bool removed = false;
    };

    ListenerId push(std::function<bool(Args...)> call, std::function<bool()> alive) {
        compactDead();
        m_listeners.push_back(
            std::make_unique<Listener>(Listener{++m_nextId, std::move(call), std::move(alive), false}));
        return m_nextId;
    }
    void compact() {
        if (m_invokeDepth == 0) std::erase_if(m_listeners, [](const auto& l) { return l->removed; });
    }
    // Each scene's manager registers anew: drop the handlers of components that are gone, so the
    // list does not grow with every scene load even when the event never fires.
    void compactDead() {
        if (m_invokeDepth != 0) return;
        std::erase_if(m_listeners, [](const auto& l) { return l->removed || (l->alive && !l->alive()); });
    }

    std::vector<std::unique_ptr<Listener>> m_listeners;
    ListenerId m_nextId = 0;
    int m_invokeDepth = 0;
};

}  // namespace ds
