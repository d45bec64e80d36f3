// src/platform/runtime/Routine.h: routines, multi-frame operations written as C++20 coroutines.
//
//   Routine GameControll::GameOver() {
//       ...
//       co_await nextFrame();
//   }
//
// A routine is started on a component (Component::startRoutine); it runs at once up to its first
// wait, then the frame loop resumes it once per frame, after the updates, when its wait is over.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

class AsyncOperation;

class Routine {
public:
    enum class Wait { None, Frame, Seconds, Until };

    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What the routine is waiting for; filled by the awaitables below.
    struct promise_type {
        Wait wait = Wait::None;
        double resumeAt = 0;       // scaled game time, for Wait::Seconds
        long long afterFrame = 0;  // frame number, for Wait::Frame
        std::function<bool()> until;

        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

namespace routine_detail {
// Set by the frame loop: the current frame number and scaled game time.
long long currentFrame();
double currentTime();
}  // namespace routine_detail

// co_await nextFrame(): resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::Wait::Frame;
        h.promise().afterFrame = routine_detail::currentFrame();
    }
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() { return {}; }

// co_await waitSeconds(s): resume once s seconds of scaled time have passed.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::Wait::Seconds;
        h.promise().resumeAt = routine_detail::currentTime() + seconds;
        h.promise().afterFrame = routine_detail::currentFrame();
    }
    void await_resume() const noexcept {}
};
inline WaitSeconds waitSeconds(float s) { return {s}; }

// co_await waitUntil(pred): resume in the first later frame in which pred() is true.
// Build the awaiter as a named local (auto ready = waitUntil(...); co_await ready;) when the predicate
// captures anything with a destructor: GCC 12 destroys temporaries of a co_await expression twice.
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = Routine::Wait::Until;
        h.promise().until = std::move(pred);
        h.promise().afterFrame = routine_detail::currentFrame();
    }
    void await_resume() const noexcept {}
};
inline WaitUntil waitUntil(std::function<bool()> pred) { return {std::move(pred)}; }
// co_await waitFor(op): resume once the operation is done.
WaitUntil waitFor(std::shared_ptr<AsyncOperation> op);
