#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace ds {

class Time;

/// Wait this many seconds of game time (scaled by the time scale; stands still at scale 0).
/// A wait of 0 s resumes on the next frame.
struct WaitSeconds {
    double seconds = 0.0;
};

/// Wait until the next frame's routine pass (keeps going at time scale 0).
struct NextFrame {};

namespace detail {
enum class WaitKind { None, Frame, Seconds };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    std::uint64_t suspendedInFrame = 0;  ///< resumes no earlier than the frame after this one
    double resumeAtTime = 0.0;           ///< game time, for second waits
};

/// Records the wait in the promise; the engine's routine pass resumes it when due. `time` is
/// the time of the engine running the routine.
RoutineWait makeWait(const Time& time, WaitKind kind, double seconds);
}  // namespace detail

/// A delayed sequence: a C++20 coroutine started by a component (`Component::startRoutine`).
/// Write routines as member functions of the owning component: the engine stops a routine when
/// its object is deactivated or destroyed, so `this` is valid whenever it runs. Do not capture
/// references to locals of the caller.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        detail::RoutineWait wait;
        const Time* time = nullptr;  ///< of the engine that started the routine, set before it runs

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Our code throws nothing; a throw from a library inside a routine is a bug to fix there.
        void unhandled_exception() { std::terminate(); }

        struct Awaiter {
            promise_type& promise;
            detail::RoutineWait wait;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) noexcept { promise.wait = wait; }
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitSeconds w) {
            return Awaiter{*this, detail::makeWait(*time, detail::WaitKind::Seconds, w.seconds)};
        }
        Awaiter await_transform(NextFrame) {
            return Awaiter{*this, detail::makeWait(*time, detail::WaitKind::Frame, 0.0)};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    /// Hands the coroutine frame over to the scheduler.
    Handle release() { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

/// Names a started routine so it can be stopped on its own; 0 is "none".
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(RoutineId, RoutineId) = default;
};

}  // namespace ds
