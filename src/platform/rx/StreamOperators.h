// Single-stream operators of Stream<T>; included by Stream.h.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rx/EmptyStreamError.h"
#include "platform/rx/Stream.h"

namespace platform {

template <class T>
template <class P>
Stream<T> Stream<T>::Where(P predicate) const {
    return Stream<T>([source = *this, predicate](const Observer<T>& down) {
        return source.Subscribe(detail::Forwarding<T>(down, [down, predicate](const T& value) {
            // The result is kept outside the try block so that only the predicate is covered by
            // it. An exception from the subscriber's handler in OnNext must propagate to the
            // deliverer and not become a stream error.
            bool pass = false;
            try {
                pass = static_cast<bool>(predicate(value));
            } catch (...) {
                down.OnError(std::current_exception());
                return;
            }
            if (pass) down.OnNext(value);
        }));
    });
}

template <class T>
template <class F>
auto Stream<T>::Select(F selector) const -> Stream<std::invoke_result_t<F&, const T&>> {
    using U = std::invoke_result_t<F&, const T&>;
    static_assert(!std::is_void_v<U>, "a selector must return a value");
    return Stream<U>([source = *this, selector](const Observer<U>& down) {
        return source.Subscribe(detail::Forwarding<T>(down, [down, selector](const T& value) {
            // Holds the result beyond the try block without asking for a default constructor of U;
            // delivery stays outside the block for the same reason as in Where.
            std::optional<U> mapped;
            try {
                mapped.emplace(selector(value));
            } catch (...) {
                down.OnError(std::current_exception());
                return;
            }
            down.OnNext(*mapped);
        }));
    });
}

template <class T>
Stream<T> Stream<T>::DistinctUntilChanged() const {
    return Stream<T>([source = *this](const Observer<T>& down) {
        // Created per subscription, so each subscriber compares only the values it has received
        // itself. The state is shared because the handler can't change what it captured by value.
        auto last = std::make_shared<std::optional<T>>();
        return source.Subscribe(detail::Forwarding<T>(down, [down, last](const T& value) {
            // The first value finds `last` empty and passes. Only neighbours are compared: 1, 1,
            // 2, 1 gives 1, 2, 1.
            if (*last && **last == value) return;
            *last = value;
            down.OnNext(value);
        }));
    });
}

template <class T>
Stream<T> Stream<T>::Skip(std::size_t count) const {
    return Stream<T>([source = *this, count](const Observer<T>& down) {
        auto left = std::make_shared<std::size_t>(count);
        return source.Subscribe(detail::Forwarding<T>(down, [down, left](const T& value) {
            // With a count of 2, the values 5, 6, 7 take the counter from 2 to 0 and only 7
            // passes.
            if (*left > 0) {
                --*left;
                return;
            }
            down.OnNext(value);
        }));
    });
}

template <class T>
Stream<T> Stream<T>::Take(std::size_t count) const {
    return Stream<T>([source = *this, count](const Observer<T>& down) -> Subscription {
        // Without this case the source would be subscribed, and its work started, for no value at
        // all.
        if (count == 0) {
            down.OnCompleted();
            return {};
        }
        auto left = std::make_shared<std::size_t>(count);
        return source.Subscribe(detail::Forwarding<T>(down, [down, left](const T& value) {
            // The counter drops before the value is delivered. If handling the last value makes
            // the source deliver again, that nested value finds 0 here and is dropped.
            if (*left == 0) return;
            --*left;
            down.OnNext(value);
            if (*left == 0) down.OnCompleted();
        }));
    });
}

template <class T>
Stream<T> Stream<T>::First() const {
    return Stream<T>([source = *this](const Observer<T>& down) {
        return source.Subscribe(Observer<T>(
            [down](const T& value) {
                // The completion has to follow the value directly: it stops `down`, which then
                // ignores the EmptyStreamError that the source's own completion raises below.
                down.OnNext(value);
                down.OnCompleted();
            },
            [down](std::exception_ptr error) { down.OnError(error); },
            [down] { down.OnError(std::make_exception_ptr(EmptyStreamError())); }));
    });
}

template <class T>
Stream<T> Stream<T>::StartWith(std::vector<T> values) const {
    return Stream<T>([source = *this, values = std::move(values)](const Observer<T>& down) {
        for (const auto& value : values) {
            // A subscriber can stop in the middle of the list. StartWith({1, 2}).Take(1) stops
            // after 1, so 2 is not delivered and the source is not subscribed.
            if (down.IsStopped()) return Subscription();
            down.OnNext(value);
        }
        // Covers a stop during the last value, which the check inside the loop doesn't see.
        if (down.IsStopped()) return Subscription();
        return source.Subscribe(
            detail::Forwarding<T>(down, [down](const T& v) { down.OnNext(v); }));
    });
}

template <class T>
Stream<std::pair<T, T>> Stream<T>::Pairwise() const {
    using Pair = std::pair<T, T>;
    return Stream<Pair>([source = *this](const Observer<Pair>& down) {
        auto previous = std::make_shared<std::optional<T>>();
        return source.Subscribe(detail::Forwarding<T>(down, [down, previous](const T& value) {
            if (*previous) {
                // The pair is built before `previous` is overwritten, and `previous` is updated
                // before delivery, so a value arriving from within the handler pairs with the
                // right one. 1, 2, 3 gives (1, 2) and (2, 3); a single value gives nothing.
                Pair pair(**previous, value);
                *previous = value;
                down.OnNext(pair);
            } else {
                *previous = value;
            }
        }));
    });
}

}  // namespace platform
