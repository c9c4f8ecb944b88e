/*
 * Runs coroutines by polling: each co_await records in the promise what the routine waits for, and
 * Step later tests that record and resumes the coroutine once the wait is over. Awaited routines
 * form a chain through the promise's child handle, and Step acts on the innermost one. When that
 * one ends, its frame is destroyed and its parent resumes within the same call.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Time.h"

#include <vector>

namespace tw {
namespace {
Routine::WaitState Timed(Routine::WaitState::Kind kind, double base, float seconds) {
    Routine::WaitState w;
    w.kind = kind;
    w.until = base + seconds;
    // Even a wait of 0 seconds begun in frame 10 is not ready before frame 11.
    w.afterFrame = Time::frameCount();
    return w;
}
} // namespace

std::suspend_always Routine::promise_type::await_transform(Wait w) {
    wait = Timed(WaitState::Kind::Scaled, Time::timeAsDouble(), w.seconds);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealtime w) {
    wait = Timed(WaitState::Kind::Realtime, Time::unscaledTimeAsDouble(), w.seconds);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    // Resetting the whole state drops a predicate left by an earlier Until.
    wait = {};
    wait.kind = WaitState::Kind::Frame;
    wait.afterFrame = Time::frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFixedStep) {
    wait = {};
    wait.kind = WaitState::Kind::FixedStep;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(Until u) {
    wait = {};
    wait.kind = WaitState::Kind::Until;
    wait.predicate = std::move(u.predicate);
    wait.afterFrame = Time::frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(Routine&& c) {
    wait = {};
    wait.kind = WaitState::Kind::Child;
    // Emptying c.handle_ keeps the awaited Routine's destructor from destroying the frame that
    // child now refers to.
    child = std::exchange(c.handle_, {});
    // The child runs synchronously up to its own first wait, as any routine does.
    if (child && !Resume(child)) {
        if (child.promise().error) {
            error = child.promise().error;
        }
        child.destroy();
        child = {};
        // A child that ends at once still costs its parent a frame. The kind must change from
        // Child, which Ready refuses, since no child is left for Step to descend into.
        wait.kind = WaitState::Kind::Frame;
        wait.afterFrame = Time::frameCount();
    }
    return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) {
        handle_.destroy();
    }
}

bool Routine::done() const { return !handle_ || handle_.done(); }

std::exception_ptr Routine::error() const { return handle_ ? handle_.promise().error : nullptr; }

bool Routine::Begin() { return handle_ && Resume(handle_); }

bool Routine::Resume(Handle h) {
    h.resume();
    // A parent that took over its child's error is suspended but not done, so the error is tested
    // too.
    return !h.done() && !h.promise().error;
}

bool Routine::Ready(const WaitState& w, bool fixedStep) {
    using K = WaitState::Kind;
    if (fixedStep) {
        // The fixed-step pass resumes only these waits, and the frame pass below refuses them.
        return w.kind == K::FixedStep;
    }
    switch (w.kind) {
    case K::None: return true;
    case K::Frame: return Time::frameCount() > w.afterFrame;
    // The small tolerance lets a sum that rounding left just short of the target count as reached.
    case K::Scaled: return Time::frameCount() > w.afterFrame && Time::timeAsDouble() >= w.until - 1e-9;
    case K::Realtime: return Time::frameCount() > w.afterFrame && Time::unscaledTimeAsDouble() >= w.until - 1e-9;
    case K::Until: return Time::frameCount() > w.afterFrame && (!w.predicate || w.predicate());
    case K::FixedStep:
    case K::Child: return false;
    }
    return false;
}

bool Routine::Step(bool fixedStep) {
    if (done()) {
        return false;
    }
    // Walk down to the innermost routine being awaited.
    Handle h = handle_;
    std::vector<Handle> chain{h};
    while (h.promise().child) {
        h = h.promise().child;
        chain.push_back(h);
    }
    Handle inner = chain.back();
    if (!Ready(inner.promise().wait, fixedStep)) {
        return true;
    }
    bool running = Resume(inner);
    // A finished child hands control back to its parent in the same step.
    while (!running && chain.size() > 1) {
        std::exception_ptr err = inner.promise().error;
        chain.pop_back();
        Handle parent = chain.back();
        // The error was copied above because it lives in this frame. The link is cleared before
        // the parent resumes, as the parent may await a new child.
        inner.destroy();
        parent.promise().child = {};
        if (err) {
            parent.promise().error = err;
            return false;
        }
        inner = parent;
        running = Resume(inner);
    }
    return running;
}

} // namespace tw
