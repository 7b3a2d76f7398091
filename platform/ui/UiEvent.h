#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ds {

/// A UI control's event (a click, a changed value) and the listeners it calls, in the order they
/// were added. Listeners bound to a component hold it weakly: once the component is destroyed
/// (from the moment that is asked for) the listener is skipped.
///
/// Listeners may add listeners or clear the list while the event runs; ones added then first run
/// at the next invoke.
template <class... Args>
class UiEvent {
public:
    using Handler = std::function<void(Args...)>;

    UiEvent() = default;
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;

    void addListener(Handler handler) {
        m_listeners.push_back(std::make_unique<Listener>(Listener{std::move(handler), false}));
        ++m_live;
    }

    /// Calls `(target->*method)(args...)` while the target lives. `method` may take its
    /// arguments by value or by const reference, and may be declared in a base of T.
    template <class T, class Method>
        requires std::is_base_of_v<Component, T> && std::is_member_function_pointer_v<Method> &&
                 std::invocable<Method, T&, Args...>
    void bind(Ref<T> target, Method method) {
        addListener([target, method](Args... args) {
            if (T* t = live(target)) std::invoke(method, *t, args...);
        });
    }
    template <class T, class Method>
        requires std::is_base_of_v<Component, T> && std::is_member_function_pointer_v<Method> &&
                 std::invocable<Method, T&, Args...>
    void bind(T& target, Method method) {
        bind(Ref<T>(target), method);
    }

    /// For events without arguments: calls `(target->*method)(argument)`, the way a scene
    /// binds one handler to several buttons (`Button_OnTrackSelect(3)`).
    template <class T, class U>
        requires(sizeof...(Args) == 0 && std::is_base_of_v<Component, T> && std::is_base_of_v<U, T>)
    void bind(Ref<T> target, void (U::*method)(int), int argument) {
        addListener([target, method, argument] {
            if (T* t = live(target)) (t->*method)(argument);
        });
    }
    template <class T, class U>
        requires(sizeof...(Args) == 0 && std::is_base_of_v<Component, T> && std::is_base_of_v<U, T>)
    void bind(T& target, void (U::*method)(int), int argument) {
        bind(Ref<T>(target), method, argument);
    }

    /// Removes every listener; safe from inside a listener of this event.
    void removeAllListeners() {
        m_live = 0;
        if (m_invokeDepth == 0) {
            m_listeners.clear();
            return;
        }
        for (auto& listener : m_listeners) listener->removed = true;
    }

    /// Listeners added and not removed, including ones whose target is gone.
    std::size_t listenerCount() const { return m_live; }

    void invoke(Args... args) {
        ++m_invokeDepth;
        // By index over the count at the start: listeners added meanwhile wait, and a listener
        // lives in its own allocation, so growing the list never moves the one running.
        const std::size_t count = m_listeners.size();
        for (std::size_t i = 0; i < count; ++i) {
            Listener& listener = *m_listeners[i];
            if (!listener.removed) listener.handler(args...);
        }
        if (--m_invokeDepth == 0) {
            std::erase_if(m_listeners, [](const std::unique_ptr<Listener>& l) { return l->removed; });
        }
    }

private:
    struct Listener {
        Handler handler;
        bool removed = false;
    };

    template <class T>
    static T* live(const Ref<T>& target) {
        T* t = target.get();
        return (t != nullptr && !t->isDestroying()) ? t : nullptr;
    }

    std::vector<std::unique_ptr<Listener>> m_listeners;
    std::size_t m_live = 0;
    int m_invokeDepth = 0;
};

}  // namespace ds
