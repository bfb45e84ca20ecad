#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

// Identifies a routine started by a component; 0 is no routine.
using RoutineId = uint64_t;

namespace detail {
// Shared by a routine and the routines it awaits: where the scheduler resumes and when.
struct RoutineState {
    std::coroutine_handle<> leaf;
    double resumeAt = 0.0;    // game seconds
    int64_t resumeFrame = 0;  // resume no earlier than this frame
    bool done = false;
    std::exception_ptr failure;
};
}  // namespace detail

// A resumable routine: a C++20 coroutine returning Routine that waits with
// `co_await WaitSeconds(s)` (game time) or `co_await NextFrame()`, and may await another
// Routine, which runs to its end first. Owned by the component that started it.
class Routine {
  public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(
                std::coroutine_handle<promise_type> self) noexcept {
                promise_type& promise = self.promise();
                if (promise.continuation && !promise.state->failure) {
                    return promise.continuation;
                }
                if (!promise.continuation) {
                    promise.state->done = true;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { state->failure = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        promise_type& promise = handle_.promise();
        promise.state = parent.promise().state;
        promise.continuation = parent;
        promise.state->leaf = handle_;
        return handle_;
    }
    void await_resume() const noexcept {}

    std::coroutine_handle<promise_type> handle() const { return handle_; }
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

  private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    std::coroutine_handle<promise_type> handle_;
};

// Current frame and game time as the routine awaiters see them.
double RoutineClockTime();
int64_t RoutineClockFrame();

// Waits the given seconds of game time (<= 0: until the next frame).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> self) const noexcept {
        detail::RoutineState* state = self.promise().state;
        state->leaf = self;
        // NaN waits one frame; +infinity waits for ever.
        state->resumeAt = RoutineClockTime() + (seconds == seconds ? seconds : 0.0f);
        state->resumeFrame = RoutineClockFrame() + 1;
    }
    void await_resume() const noexcept {}
};

// Waits until the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> self) const noexcept {
        detail::RoutineState* state = self.promise().state;
        state->leaf = self;
        state->resumeAt = RoutineClockTime();
        state->resumeFrame = RoutineClockFrame() + 1;
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
