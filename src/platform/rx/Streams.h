#pragma once

#include <exception>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/rx/EventStream.h"
#include "platform/rx/MainThread.h"
#include "platform/rx/Signal.h"
#include "platform/rx/Stream.h"
#include "platform/scene/Time.h"

namespace platform {

// Where streams start, and the operators over any number of streams. The
// timer sources run on the main thread's frame clock (see MainThread): they
// deliver during MainThread::Drain, scaled unless `unscaled`.
class Streams {
  public:
    Streams() = delete;

    // `value`, then completed.
    template <class T>
    static Stream<std::decay_t<T>> Return(T&& value) {
        return Stream<std::decay_t<T>>(
            [value = std::decay_t<T>(std::forward<T>(value))](const auto& down) {
                down.OnNext(value);
                down.OnCompleted();
                return Subscription();
            });
    }

    // Completed at once.
    template <class T>
    static Stream<T> Empty() {
        return Stream<T>([](const Observer<T>& down) {
            down.OnCompleted();
            return Subscription();
        });
    }

    // `error` at once.
    template <class T>
    static Stream<T> Throw(std::exception_ptr error) {
        return Stream<T>([error](const Observer<T>& down) {
            down.OnError(error);
            return Subscription();
        });
    }

    // Runs `fn` on the subscribing thread (use SubscribeOnPool to run it on
    // the pool), delivers what it returns (Signal for void) and completes;
    // what it throws becomes the error.
    template <class F>
    static auto Start(F fn) {
        using R = std::invoke_result_t<F&>;
        using V = std::conditional_t<std::is_void_v<R>, Signal, R>;
        return Stream<V>([fn](const Observer<V>& down) mutable {
            std::unique_ptr<V> result;
            try {
                if constexpr (std::is_void_v<R>) {
                    fn();
                    result = std::make_unique<V>();
                } else {
                    result = std::make_unique<V>(fn());
                }
            } catch (...) {
                down.OnError(std::current_exception());
                return Subscription();
            }
            down.OnNext(*result);
            down.OnCompleted();
            return Subscription();
        });
    }

    // 0 after `seconds`, then completed.
    static Stream<long> Timer(double seconds, bool unscaled = false) {
        return Stream<long>([seconds, unscaled](const Observer<long>& down) {
            return MainThread::After(
                seconds,
                [down] {
                    down.OnNext(0);
                    down.OnCompleted();
                },
                unscaled);
        });
    }

    // 0, 1, 2, ... every `seconds` ("every N seconds"), the first after
    // `seconds`; never completes. At most one value per frame (see
    // MainThread::Every).
    static Stream<long> Interval(double seconds, bool unscaled = false) {
        return Stream<long>([seconds, unscaled](const Observer<long>& down) {
            return MainThread::Every(
                seconds, [down, count = 0L]() mutable { down.OnNext(count++); }, unscaled);
        });
    }

    // Time::frameCount at the end of every MainThread::Drain; never completes.
    static Stream<long> EveryFrame() { return MainThread::OnFrame().AsStream(); }

    // The values of all `streams` as they come; completed when all are.
    template <class T, class... Others>
    static Stream<T> Merge(const Stream<T>& first, const Others&... others) {
        return first.Merge(others...);
    }

    // A tuple of the latest value of each stream, from the moment every one
    // has delivered; completed when all are, or when one completes without a
    // value. An error of any ends it with that error.
    template <class... Ts>
    static Stream<std::tuple<Ts...>> CombineLatest(const Stream<Ts>&... streams) {
        static_assert(sizeof...(Ts) >= 2, "combine at least two streams");
        return detail::CombineAll<Ts...>(std::index_sequence_for<Ts...>(), streams...);
    }
};

}  // namespace platform
