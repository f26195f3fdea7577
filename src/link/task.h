// Task<T>: a coroutine that runs on its thread's event loop. A multi-request job (read all, write and
// verify, scan) reads as a straight sequence of `co_await` on exchanges, and the compiler turns it into
// the state machine that resumes at each reply; nothing blocks and no event loop is nested.
//
//   Task<Result> job = readSettings(...);   // created suspended: nothing is sent yet
//   co_await job;                           // from another coroutine: runs it, resumes when it ends
//   job.start([](Result r) { ... });        // from plain code: runs it, calls back when it ends
//
// Destroying a Task that has not finished destroys its frame: the exchange it awaits is abandoned (see
// ExchangeAwaiter), so its owner may go away at any time.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

template <typename T>
class [[nodiscard]] Task
{
public:
    struct promise_type
    {
        std::optional<T> value;
        std::coroutine_handle<> continuation; // the coroutine awaiting this one
        std::function<void(T)> onDone;        // or the plain callback given to start()

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final
        {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                promise_type &p = h.promise();
                if (p.continuation)
                    return p.continuation;
                if (p.onDone) {
                    // The callback may destroy the Task and with it this frame: nothing here is touched
                    // after it runs.
                    auto done = std::move(p.onDone);
                    T result = std::move(*p.value);
                    done(std::move(result));
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_value(T v) { value = std::move(v); }
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task &&other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task &operator=(Task &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    ~Task() { reset(); }

    bool isValid() const { return bool(m_handle); }
    bool isDone() const { return m_handle && m_handle.done(); }
    // The result of a finished task (moved out).
    T takeResult() { return std::move(*m_handle.promise().value); }

    // Runs the task from plain code; done gets the result when it ends (possibly before start returns).
    void start(std::function<void(T)> done = {})
    {
        m_handle.promise().onDone = std::move(done);
        m_handle.resume();
    }

    // Awaiting a task from another coroutine runs it and resumes the awaiting one when it ends.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        m_handle.promise().continuation = awaiting;
        return m_handle;
    }
    T await_resume() { return std::move(*m_handle.promise().value); }

    // Drops the frame: a suspended task never resumes.
    void reset()
    {
        if (m_handle)
            m_handle.destroy();
        m_handle = {};
    }

private:
    explicit Task(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};
