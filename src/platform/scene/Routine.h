#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace platform {

// What a routine waits for at a `co_await`. Made by the four functions below;
// a routine can await nothing else (any other `co_await` does not compile).
struct RoutineWait {
    enum class Kind { NextFrame, EndOfFrame, Seconds, SecondsRealtime };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
};

// Resumes in the next frame's update, after the OnFrame pass.
constexpr RoutineWait NextFrame() {
    return {RoutineWait::Kind::NextFrame, 0.0};
}
// Resumes in SceneManager::EndOfFrame of the current frame (awaited during an
// EndOfFrame pass: of the next frame).
constexpr RoutineWait EndOfFrame() {
    return {RoutineWait::Kind::EndOfFrame, 0.0};
}
// Resumes in the first frame update, after the OnFrame pass, at which
// Time::time has moved on by `seconds` (scaled: a timeScale of 0 holds it),
// and never in the frame it was awaited in.
constexpr RoutineWait Seconds(double seconds) {
    return {RoutineWait::Kind::Seconds, seconds};
}
// As Seconds, on Time::unscaledTime.
constexpr RoutineWait SecondsRealtime(double seconds) {
    return {RoutineWait::Kind::SecondsRealtime, seconds};
}

// The return type of a routine: a C++20 coroutine that a component starts
// with Component::StartRoutine. Main thread only.
//
//     Routine Fader::FadeOut() {
//         co_await Seconds(0.5);
//         co_await EndOfFrame();
//         gameObject().SetActive(false);
//     }
//     StartRoutine(FadeOut());
//
// Calling a routine function only makes the coroutine; it runs from
// StartRoutine on. A Routine that is never started is destroyed unrun with
// the value. An exception that escapes the body ends the routine and is
// rethrown to whatever resumed it (StartRoutine, Update or EndOfFrame).
class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        // What the routine awaits at its current suspension.
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        struct Awaiter {
            promise_type& promise;
            RoutineWait wait;
            bool await_ready() const noexcept { return false; }
            void await_suspend(Handle) const noexcept { promise.wait = wait; }
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(RoutineWait next) noexcept { return Awaiter{*this, next}; }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Holds a coroutine that has not been handed over.
    explicit operator bool() const { return static_cast<bool>(_handle); }

    // Hands the coroutine over to the caller, who destroys it from then on.
    Handle Release() noexcept { return std::exchange(_handle, nullptr); }

  private:
    explicit Routine(Handle handle) : _handle(handle) {}
    void Reset() noexcept {
        if (_handle) _handle.destroy();
        _handle = nullptr;
    }

    Handle _handle;
};

}  // namespace platform
