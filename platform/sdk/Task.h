#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace ds {

/// How an SDK's asynchronous operation ended.
enum class TaskStatus { Running, Completed, Faulted, Canceled };

/// The result of an SDK's asynchronous operation. It completes on a later frame; a continuation
/// runs on the main thread, in the routine pass of a frame after the task ended, and only while
/// the component that asked for it lives and is active (so it never touches a destroyed object).
/// The frames are counted by the continuation's routine, in the engine of the component that
/// waits, so a task belongs to no engine of its own.
template <class T>
class Task {
public:
    struct State {
        TaskStatus outcome = TaskStatus::Completed;  ///< what the task reports once it has ended
        T value{};
        int frames = 1;      ///< frames from the continuation's start until the task has ended
        bool ended = false;  ///< set by the continuation that saw the task end
    };

    Task() : m_state(std::make_shared<State>()) {}
    explicit Task(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    /// A task that ends `frames` frames (at least 1) after the frame its continuation is attached in.
    static Task endingAfter(int frames, TaskStatus outcome, T value = T{}) {
        auto state = std::make_shared<State>();
        state->outcome = outcome;
        state->value = std::move(value);
        state->frames = frames < 1 ? 1 : frames;
        return Task(std::move(state));
    }

    /// True once a continuation has seen the task end.
    bool isCompleted() const { return m_state->ended; }
    /// Running until the task has ended, then its outcome.
    TaskStatus status() const { return isCompleted() ? m_state->outcome : TaskStatus::Running; }
    bool isCanceled() const { return status() == TaskStatus::Canceled; }
    bool isFaulted() const { return status() == TaskStatus::Faulted; }
    /// The value; meaningful once the task completed.
    const T& result() const { return m_state->value; }

    /// Runs `continuation(task)` on the main thread once the task has ended, never in the calling
    /// frame. `owner` carries the wait: if it is deactivated or destroyed first, nothing runs.
    void continueWithOnMainThread(Component& owner, std::function<void(const Task&)> continuation) const {
        owner.startRoutine(waitThenRun(*this, std::move(continuation)));
    }

private:
    static Routine waitThenRun(Task task, std::function<void(const Task&)> continuation) {
        for (int frame = 0; frame < task.m_state->frames; ++frame) co_await NextFrame{};
        task.m_state->ended = true;
        continuation(task);
    }

    std::shared_ptr<State> m_state;
};

/// The value of tasks that carry none.
struct TaskDone {};

}  // namespace ds
