#pragma once
// Task<T>: a coroutine that starts at once, like a call, and whose continuations run on the
// main thread inside the frame loop. `co_await` another task, a delay, a game-time wait or
// the next frame. A failure inside a task ends that task only: it is handed to an awaiting
// task, or logged as an exception when nobody awaits it.

#include "Engine/Core/Log.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Engine
{

namespace Detail
{

struct TaskStateBase
{
    bool done = false;
    std::exception_ptr error;
    std::coroutine_handle<> continuation;

    // Marks the task finished and answers what runs next.
    std::coroutine_handle<> Complete() noexcept
    {
        done = true;
        std::coroutine_handle<> next = std::exchange(continuation, {});
        if (error && !next)
            Log::Exception(error, "Task failed");
        return next ? next : std::noop_coroutine();
    }

    // A task that will never finish (its frame was destroyed, or its source was abandoned)
    // takes the waiting chain with it, so nothing is left suspended forever.
    void Abandon() noexcept
    {
        if (!done)
            if (std::coroutine_handle<> next = std::exchange(continuation, {}))
                next.destroy();
    }
};

template <class T> struct TaskState : TaskStateBase
{
    std::optional<T> value;
};

template <> struct TaskState<void> : TaskStateBase
{
};

template <class State> struct FinalAwaiter
{
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept
    {
        std::shared_ptr<State> keep = state;
        // Complete first: destroying the frame abandons whatever is still unfinished.
        std::coroutine_handle<> next = keep->Complete();
        self.destroy(); // the shared state lives on in the Task objects
        return next;
    }
    void await_resume() const noexcept {}
};

template <class T, class Derived> struct PromiseBase
{
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter<TaskState<T>> final_suspend() const noexcept { return {state}; }
    void unhandled_exception() noexcept { state->error = std::current_exception(); }
    ~PromiseBase() { state->Abandon(); }
};

} // namespace Detail

template <class T = void> class [[nodiscard]] Task
{
public:
    using State = Detail::TaskState<T>;

    struct promise_type : Detail::PromiseBase<T, promise_type>
    {
        Task get_return_object() { return Task(this->state); }
        template <class U> void return_value(U&& value)
        {
            this->state->value.emplace(std::forward<U>(value));
        }
    };

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    static Task FromResult(T value)
    {
        auto state = std::make_shared<State>();
        state->value.emplace(std::move(value));
        state->done = true;
        return Task(std::move(state));
    }

    [[nodiscard]] bool IsValid() const noexcept { return m_state != nullptr; }
    [[nodiscard]] bool IsCompleted() const noexcept { return m_state && m_state->done; }
    [[nodiscard]] bool IsFaulted() const noexcept { return m_state && m_state->done && m_state->error; }
    // The result of a completed task; rethrows its failure.
    T Result() const
    {
        if (!IsCompleted())
            throw std::logic_error("Task::Result: the task has not completed");
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return *m_state->value;
    }

    bool await_ready() const noexcept { return !m_state || m_state->done; }
    void await_suspend(std::coroutine_handle<> awaiting) const noexcept { m_state->continuation = awaiting; }
    T await_resume() const
    {
        if (!m_state)
            throw std::logic_error("co_await on an empty Task");
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return std::move(*m_state->value);
    }

private:
    std::shared_ptr<State> m_state;
};

template <> class [[nodiscard]] Task<void>
{
public:
    using State = Detail::TaskState<void>;

    struct promise_type : Detail::PromiseBase<void, promise_type>
    {
        Task get_return_object() { return Task(this->state); }
        void return_void() const noexcept {}
    };

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    static Task Completed()
    {
        auto state = std::make_shared<State>();
        state->done = true;
        return Task(std::move(state));
    }

    [[nodiscard]] bool IsValid() const noexcept { return m_state != nullptr; }
    [[nodiscard]] bool IsCompleted() const noexcept { return m_state && m_state->done; }
    [[nodiscard]] bool IsFaulted() const noexcept { return m_state && m_state->done && m_state->error; }
    void Result() const
    {
        if (!IsCompleted())
            throw std::logic_error("Task::Result: the task has not completed");
        if (m_state->error)
            std::rethrow_exception(m_state->error);
    }

    bool await_ready() const noexcept { return !m_state || m_state->done; }
    void await_suspend(std::coroutine_handle<> awaiting) const noexcept { m_state->continuation = awaiting; }
    void await_resume() const
    {
        if (m_state && m_state->error)
            std::rethrow_exception(m_state->error);
    }

private:
    std::shared_ptr<State> m_state;
};

// Completes a task from outside a coroutine (a finished request, a loaded scene). A source
// dropped before it completes abandons whatever waits on its task.
template <class T = void> class TaskCompletionSource
{
public:
    TaskCompletionSource() : m_state(std::make_shared<Detail::TaskState<T>>()) {}
    TaskCompletionSource(TaskCompletionSource&&) noexcept = default;
    TaskCompletionSource& operator=(TaskCompletionSource&&) noexcept = default;
    ~TaskCompletionSource()
    {
        if (m_state)
            m_state->Abandon();
    }

    [[nodiscard]] Task<T> GetTask() const { return Task<T>(m_state); }
    [[nodiscard]] bool IsCompleted() const noexcept { return m_state->done; }

    template <class U = T> bool SetResult(U&& value) requires(!std::is_void_v<T>)
    {
        if (m_state->done)
            return false;
        m_state->value.emplace(std::forward<U>(value));
        m_state->Complete().resume();
        return true;
    }
    bool SetResult() requires std::is_void_v<T>
    {
        if (m_state->done)
            return false;
        m_state->Complete().resume();
        return true;
    }
    bool SetException(std::exception_ptr error)
    {
        if (m_state->done)
            return false;
        m_state->error = std::move(error);
        m_state->Complete().resume();
        return true;
    }

private:
    std::shared_ptr<Detail::TaskState<T>> m_state;
};

} // namespace Engine
