#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <variant>

namespace tw {

// What a routine waits for, as written after co_await.
struct Wait {            // scaled game time: stands still while paused
    float seconds = 0;   // (s)
};
struct WaitRealtime {    // unscaled time
    float seconds = 0;   // (s)
};
struct NextFrame {};
struct NextFixedStep {};
struct Until {
    std::function<bool()> predicate;
};

using RoutineId = uint64_t;

// A C++20 coroutine that the engine steps once per frame.
// Write `Routine Fade() { co_await Wait{0.5f}; ... }` and start it with StartRoutine.
class Routine {
public:
    struct WaitState {
        enum class Kind { None, Frame, Scaled, Realtime, FixedStep, Until, Child } kind = Kind::None;
        double until = 0;          // (s) target time for the timed kinds
        int64_t afterFrame = 0;    // never resume in the frame the wait began
        std::function<bool()> predicate;
    };

    struct promise_type {
        WaitState wait;
        std::coroutine_handle<promise_type> child; // a routine awaited by this one
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(Wait w);
        std::suspend_always await_transform(WaitRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(NextFixedStep);
        std::suspend_always await_transform(Until u);
        std::suspend_always await_transform(Routine&& child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const;
    // Resumes the innermost awaited routine if its wait is over. Returns false when finished.
    bool Step(bool fixedStep);
    // Runs up to the first wait. Returns false when it finished at once.
    bool Begin();
    std::exception_ptr error() const;

private:
    static bool Ready(const WaitState& w, bool fixedStep);
    static bool Resume(Handle h);
    Handle handle_;
};

} // namespace tw
