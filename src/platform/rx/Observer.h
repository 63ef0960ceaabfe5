#pragma once

#include <atomic>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/rx/Subscription.h"
#include "platform/rx/SubscriptionSlot.h"

namespace platform {

namespace detail {

// Writes an error that reached a subscriber without an error handler to
// stderr, so that it is not lost. Any thread.
void ReportUnhandledError(std::exception_ptr error);

// A next handler from a callable taking the value, or taking nothing (for
// streams whose payload carries no information, such as Signal).
template <class T, class F>
std::function<void(const T&)> NextHandler(F&& fn) {
    using Fn = std::decay_t<F>;
    if constexpr (std::is_invocable_v<Fn&, const T&>) {
        return std::function<void(const T&)>(std::forward<F>(fn));
    } else {
        static_assert(std::is_invocable_v<Fn&>, "handler must take the value or nothing");
        return [fn = Fn(std::forward<F>(fn))](const T&) mutable { fn(); };
    }
}

}  // namespace detail

// The receiving end of one subscription to a Stream: next values, then at most
// one of error or completed. A copyable handle; copies share one state.
//
// After error, completed or Dispose() the observer is stopped and ignores
// every further notification, so a stream never delivers past its end. On
// error or completed it first disposes its upstream subscription (the one
// given to SetUpstream), then runs the handler. An error without a handler is
// written to stderr. Handlers run on the thread that delivers the
// notification; a stream delivers one notification at a time. Exceptions from
// the handlers propagate to whoever delivered the notification.
template <class T>
class Observer {
  public:
    using NextFn = std::function<void(const T&)>;
    using ErrorFn = std::function<void(std::exception_ptr)>;
    using CompletedFn = std::function<void()>;

    explicit Observer(NextFn onNext, ErrorFn onError = {}, CompletedFn onCompleted = {})
        : _state(std::make_shared<State>(std::move(onNext), std::move(onError),
                                         std::move(onCompleted))) {}

    void OnNext(const T& value) const {
        if (!_state->stopped.load() && _state->onNext) _state->onNext(value);
    }
    void OnError(std::exception_ptr error) const {
        if (_state->stopped.exchange(true)) return;
        _state->upstream.Dispose();
        if (_state->onError) {
            _state->onError(error);
        } else {
            detail::ReportUnhandledError(error);
        }
    }
    void OnCompleted() const {
        if (_state->stopped.exchange(true)) return;
        _state->upstream.Dispose();
        if (_state->onCompleted) _state->onCompleted();
    }

    bool IsStopped() const { return _state->stopped.load(); }

    // Stops the observer and disposes its upstream. Any thread.
    void Dispose() const {
        _state->stopped.store(true);
        _state->upstream.Dispose();
    }

    // The subscription feeding this observer, disposed when it stops (at once
    // if it already has).
    void SetUpstream(Subscription upstream) const { _state->upstream.Set(std::move(upstream)); }

    // A handle that disposes this observer. It does not keep the observer
    // alive: the source that delivers to it does, and once that has let go
    // there is nothing left to end.
    Subscription AsSubscription() const {
        return Subscription([weak = std::weak_ptr<State>(_state)] {
            if (auto state = weak.lock()) {
                state->stopped.store(true);
                state->upstream.Dispose();
            }
        });
    }

  private:
    struct State {
        State(NextFn next, ErrorFn error, CompletedFn completed)
            : onNext(std::move(next)),
              onError(std::move(error)),
              onCompleted(std::move(completed)) {}
        const NextFn onNext;
        const ErrorFn onError;
        const CompletedFn onCompleted;
        std::atomic<bool> stopped{false};
        SubscriptionSlot upstream;
    };

    std::shared_ptr<State> _state;
};

namespace detail {

// An observer of T that hands error and completion straight on to `down`.
template <class T, class D>
Observer<T> Forwarding(const Observer<D>& down, std::function<void(const T&)> onNext) {
    return Observer<T>(
        std::move(onNext), [down](std::exception_ptr error) { down.OnError(error); },
        [down] { down.OnCompleted(); });
}

}  // namespace detail

}  // namespace platform
