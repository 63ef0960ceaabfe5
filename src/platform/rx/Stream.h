#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rx/Observer.h"
#include "platform/rx/Subscription.h"

namespace platform {

class ThreadPool;

template <class T>
class Stream;

namespace detail {

template <class T>
struct StreamTraits {
    static constexpr bool IS_STREAM = false;
};
template <class U>
struct StreamTraits<Stream<U>> {
    static constexpr bool IS_STREAM = true;
    using Value = U;
};

}  // namespace detail

// A cold stream of values of type T: nothing happens until it is subscribed,
// and each subscription runs the stream's work anew (a subscription to a hot
// source such as an EventStream just listens). A subscriber receives next
// values, then at most one of error (an exception_ptr) or completed.
//
// Disposing a subscription stops the work behind it: upstream subscriptions
// are disposed, timers cancelled, inner streams ended, and no notification
// reaches the subscriber afterwards (one already being delivered on another
// thread may finish). A stream runs on the thread its source delivers on:
// EventStream sources on the publisher's thread, timers and per-frame streams
// on the main thread, SubscribeOnPool on a pool thread. Notifications reach an
// operator one at a time; sources on different threads combined into one
// chain should first be brought to the main thread with ObserveOnMain.
//
// An exception thrown by a function given to an operator (a predicate, a
// selector, a Start function) becomes the stream's error. One thrown by a
// subscriber's own handler propagates to the code that delivered it.
//
// Streams are cheap to copy; copies are the same stream. Sources and the
// many-stream operators are in Streams.h. Subscribing is allowed on any thread.
template <class T>
class Stream {
  public:
    using Value = T;
    // Starts one subscription: delivers to the observer, returns what ends it.
    using SubscribeFn = std::function<Subscription(const Observer<T>&)>;

    explicit Stream(SubscribeFn subscribe) : _subscribe(std::move(subscribe)) {}

    // Subscribes a fresh observer (each observer serves one subscription).
    Subscription Subscribe(const Observer<T>& observer) const {
        Subscription upstream;
        try {
            upstream = _subscribe(observer);
        } catch (...) {
            observer.OnError(std::current_exception());
        }
        observer.SetUpstream(std::move(upstream));
        return observer.AsSubscription();
    }

    // `onNext` takes the value or nothing. Without `onError` an error is
    // written to stderr.
    template <class N>
    requires(!std::is_same_v<std::remove_cvref_t<N>, Observer<T>>) Subscription
        Subscribe(N&& onNext, typename Observer<T>::ErrorFn onError = {},
                  typename Observer<T>::CompletedFn onCompleted = {})
    const {
        return Subscribe(Observer<T>(detail::NextHandler<T>(std::forward<N>(onNext)),
                                     std::move(onError), std::move(onCompleted)));
    }

    // --- Values (StreamOperators.h) ---

    // Only the values for which `predicate(value)` is true ("filtered to").
    template <class P>
    Stream<T> Where(P predicate) const;
    // `selector(value)` for each value ("mapped to").
    template <class F>
    auto Select(F selector) const -> Stream<std::invoke_result_t<F&, const T&>>;
    // Drops a value equal (==) to the one before it.
    Stream<T> DistinctUntilChanged() const;
    // Drops the first `count` values.
    Stream<T> Skip(std::size_t count) const;
    // The first `count` values, then completed (at once for 0).
    Stream<T> Take(std::size_t count) const;
    // The first value, then completed; an EmptyStreamError if the stream
    // completes without one.
    Stream<T> First() const;
    // `values`, in order, before the stream's own.
    Stream<T> StartWith(std::vector<T> values) const;
    Stream<T> StartWith(T value) const { return StartWith(std::vector<T>{std::move(value)}); }
    // (previous, current) for every value after the first.
    Stream<std::pair<T, T>> Pairwise() const;

    // --- Several streams (StreamCombine.h) ---

    // Values of this and the others as they come; completes when all have.
    template <class... Others>
    Stream<T> Merge(const Others&... others) const;
    // `selector(a, b)` over the latest value of each, from the moment both
    // have one. Completes when both have, or when one completes without a value.
    template <class U, class F>
    auto CombineLatest(const Stream<U>& other, F selector) const
        -> Stream<std::invoke_result_t<F&, const T&, const U&>>;
    // This stream's values until `other` delivers a value, then completed.
    // An error of `other` ends this stream with that error; its completion
    // changes nothing.
    template <class U>
    Stream<T> TakeUntil(const Stream<U>& other) const;
    // For a stream of streams: the values of the latest inner stream; a new
    // inner stream ends the one before. Completes once the outer stream and
    // the current inner one have.
    auto Switch() const requires detail::StreamTraits<T>::IS_STREAM;
    // Select(selector).Switch().
    template <class F>
    auto SelectSwitch(F selector) const;
    // For each value, the stream `selector(value)`; the values of all these
    // inner streams as they come, each running until it ends by itself.
    // Completes once the outer stream and every inner one have; an error of
    // any, or thrown by `selector`, ends everything.
    template <class F>
    auto SelectMany(F selector) const;
    // One upstream subscription for all subscribers: the first subscriber
    // connects, the last one leaving disconnects, and the next one connects
    // anew. Subscribers joining during a value don't receive it. An error or
    // completion goes to all current subscribers and also disconnects.
    Stream<T> Share() const;

    // --- Threads and time (StreamSchedule.h) ---

    // Each value and the completion `seconds` later on the main thread's
    // frame clock (scaled unless `unscaled`). An error passes at once and
    // drops the values still waiting.
    Stream<T> Delay(double seconds, bool unscaled = false) const;
    // A TimeoutError when no value arrives within `seconds` (frame clock)
    // of subscribing or of the value before; the upstream is then disposed.
    Stream<T> Timeout(double seconds, bool unscaled = false) const;
    // Subscribes upstream from a job on `pool` (the shared pool by default),
    // so the upstream's work (a Start function, say) runs there.
    Stream<T> SubscribeOnPool() const;
    Stream<T> SubscribeOnPool(ThreadPool& pool) const;
    // Delivers every notification through MainThread::Post, in order, at the
    // next MainThread::Drain.
    Stream<T> ObserveOnMain() const;

  private:
    SubscribeFn _subscribe;
};

}  // namespace platform

#include "platform/rx/StreamCombine.h"
#include "platform/rx/StreamOperators.h"
#include "platform/rx/StreamSchedule.h"
