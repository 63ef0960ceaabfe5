// Operators of Stream<T> over several streams; included by Stream.h.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rx/ShareState.h"
#include "platform/rx/Stream.h"
#include "platform/rx/SubscriptionSlot.h"

namespace platform {

namespace detail {

// Subscribes every source in list order and passes their values straight to one observer. An error
// from one source goes to `down` at once, while completions are only counted, so the merged stream
// completes with the last of them. An empty list completes immediately.
template <class T>
Stream<T> MergeAll(std::vector<Stream<T>> sources) {
    return Stream<T>([sources = std::move(sources)](const Observer<T>& down) -> Subscription {
        if (sources.empty()) {
            down.OnCompleted();
            return {};
        }
        // The counter starts at the full number of sources before the first one is subscribed.
        // With three sources, one that completes inside its own Subscribe call takes it from 3 to
        // 2, so the merge can't complete before the others have started.
        auto left = std::make_shared<std::atomic<std::size_t>>(sources.size());
        std::vector<Subscription> parts;
        for (const auto& source : sources) {
            // A source may fail while it is being subscribed, or the subscriber may leave during a
            // value; the remaining sources are then not started.
            if (down.IsStopped()) break;
            parts.push_back(source.Subscribe(
                Observer<T>([down](const T& value) { down.OnNext(value); },
                            [down](std::exception_ptr error) { down.OnError(error); },
                            [down, left] {
                                // fetch_sub returns the count from before the subtraction, so 1
                                // marks the last source to complete. Being atomic, it picks
                                // exactly one completion even when sources end on different
                                // threads.
                                if (left->fetch_sub(1) == 1) down.OnCompleted();
                            })));
        }
        return Subscription::Composite(std::move(parts));
    });
}

// The latest value of each of several streams; the state of one subscription.
template <class... Ts>
struct CombineState {
    // Guards both fields below, as the sources may deliver on different threads.
    std::mutex mutex;
    std::tuple<std::optional<Ts>...> latest;
    std::size_t completed = 0;
};

template <std::size_t I, class... Ts>
Subscription CombineOne(const Stream<std::tuple_element_t<I, std::tuple<Ts...>>>& source,
                        const std::shared_ptr<CombineState<Ts...>>& state,
                        const Observer<std::tuple<Ts...>>& down) {
    using V = std::tuple_element_t<I, std::tuple<Ts...>>;
    return source.Subscribe(Observer<V>(
        [state, down](const V& value) {
            // The snapshot is copied under the lock but delivered after its release. A subscriber
            // that makes another source deliver from within its handler would otherwise lock the
            // same non-recursive mutex twice.
            std::optional<std::tuple<Ts...>> all;
            {
                std::lock_guard lock(state->mutex);
                std::get<I>(state->latest) = value;
                all = std::apply(
                    [](const auto&... each) -> std::optional<std::tuple<Ts...>> {
                        if ((each.has_value() && ...)) return std::tuple<Ts...>(*each...);
                        return std::nullopt;
                    },
                    state->latest);
            }
            if (all) down.OnNext(*all);
        },
        [down](std::exception_ptr error) { down.OnError(error); },
        [state, down] {
            bool end = false;
            {
                std::lock_guard lock(state->mutex);
                // A source that ends without a value leaves its slot empty for good, so no tuple
                // can ever form and the end comes at once. With two sources that both have values,
                // the first completion gives 1 of 2 and its latest value stays in use; the second
                // gives 2 and ends the stream.
                end = ++state->completed == sizeof...(Ts) || !std::get<I>(state->latest);
            }
            if (end) down.OnCompleted();
        }));
}

// Pairs each source with its index and subscribes them from left to right on a state made anew for
// each subscription. Order shows with sources that deliver while being subscribed: if the first
// gives 1, 2, 3 and the second gives 10, the only tuple is (3, 10). Once `down` has stopped, the
// remaining sources are skipped.
template <class... Ts, std::size_t... Is>
Stream<std::tuple<Ts...>> CombineAll(std::index_sequence<Is...>, const Stream<Ts>&... sources) {
    using Tuple = std::tuple<Ts...>;
    return Stream<Tuple>([sources...](const Observer<Tuple>& down) {
        auto state = std::make_shared<CombineState<Ts...>>();
        std::vector<Subscription> parts;
        ((down.IsStopped() ? void() : parts.push_back(CombineOne<Is, Ts...>(sources, state, down))),
         ...);
        return Subscription::Composite(std::move(parts));
    });
}

// Switch-latest state of one subscription: which inner stream is current.
struct SwitchState {
    std::mutex mutex;
    // The number of the newest inner stream, 0 before the first. An inner stream whose own number
    // differs has been replaced.
    std::uint64_t current = 0;
    // True from the arrival of an inner stream until the current one completes; a replaced stream
    // must not clear it.
    bool innerActive = false;
    bool outerDone = false;
};

// The outer stream of Switch or SelectMany has completed: the end follows
// once no inner stream runs any more.
template <class State, class End>
auto OuterDone(const std::shared_ptr<State>& state, End endIfDone) {
    return [state, endIfDone] {
        {
            // The inner block releases the mutex before `endIfDone` runs, because that function
            // locks the same mutex.
            std::lock_guard lock(state->mutex);
            state->outerDone = true;
        }
        endIfDone();
    };
}

// The inner streams of one SelectMany subscription still running.
struct SelectManyState {
    std::mutex mutex;
    // The last number handed out, so the first inner stream gets 1. Numbers are not reused within
    // a subscription.
    std::uint64_t next = 0;
    // An entry is added before its inner stream is subscribed and removed when that stream
    // completes, so an empty map means that none is running.
    std::map<std::uint64_t, std::shared_ptr<SubscriptionSlot>> inner;
    bool outerDone = false;
    // Set once, when the subscription is disposed; values arriving later start no inner stream.
    bool disposed = false;
};

}  // namespace detail

template <class T>
template <class... Others>
Stream<T> Stream<T>::Merge(const Others&... others) const {
    static_assert((std::is_same_v<Others, Stream<T>> && ...), "merged streams must match");
    // This stream comes first in the list and is therefore subscribed before the others.
    return detail::MergeAll<T>({*this, others...});
}

template <class T>
template <class U, class F>
auto Stream<T>::CombineLatest(const Stream<U>& other, F selector) const
    -> Stream<std::invoke_result_t<F&, const T&, const U&>> {
    // The tuple is only an intermediate step: running `selector` through Select turns an exception
    // it throws into the stream's error.
    return detail::CombineAll<T, U>(std::index_sequence_for<T, U>(), *this, other)
        .Select([selector](const std::tuple<T, U>& both) {
            return selector(std::get<0>(both), std::get<1>(both));
        });
}

template <class T>
template <class U>
Stream<T> Stream<T>::TakeUntil(const Stream<U>& other) const {
    return Stream<T>([source = *this, other](const Observer<T>& down) {
        // The signal is subscribed first: if it fires at once, the source is
        // never started.
        std::vector<Subscription> parts;
        // Both handlers act on `down` directly, so a value or an error of `other` ends the result
        // without involving the source. The empty completion handler keeps the source running when
        // `other` ends without a value.
        parts.push_back(other.Subscribe(
            Observer<U>([down](const U&) { down.OnCompleted(); },
                        [down](std::exception_ptr error) { down.OnError(error); }, [] {})));
        if (!down.IsStopped()) {
            parts.push_back(source.Subscribe(
                detail::Forwarding<T>(down, [down](const T& value) { down.OnNext(value); })));
        }
        return Subscription::Composite(std::move(parts));
    });
}

template <class T>
auto Stream<T>::Switch() const requires detail::StreamTraits<T>::IS_STREAM {
    using U = typename detail::StreamTraits<T>::Value;
    return Stream<U>([source = *this](const Observer<U>& down) {
        auto state = std::make_shared<detail::SwitchState>();
        // One slot serves the whole subscription and holds the current inner stream's
        // subscription.
        auto inner = std::make_shared<SubscriptionSlot>();
        // Called after the outer stream completes and after the current inner one does; the later
        // of the two finds both conditions met. If the outer stream ends while an inner one runs,
        // the first call sees innerActive still true and does nothing, and the inner stream's
        // completion then ends the result.
        auto endIfDone = [state, down] {
            bool end = false;
            {
                std::lock_guard lock(state->mutex);
                end = state->outerDone && !state->innerActive;
            }
            if (end) down.OnCompleted();
        };
        auto outer = source.Subscribe(Observer<T>(
            [state, inner, down, endIfDone](const Stream<U>& next) {
                std::uint64_t id = 0;
                {
                    std::lock_guard lock(state->mutex);
                    // The number moves on before the new stream is subscribed, so the old stream
                    // is shut out although its subscription still exists. When stream 2 arrives,
                    // `current` becomes 2 and a value from stream 1 fails the comparison.
                    id = ++state->current;
                    state->innerActive = true;
                }
                auto isCurrent = [state, id] {
                    std::lock_guard lock(state->mutex);
                    return state->current == id;
                };
                // Setting the slot disposes the inner stream before this one;
                // anything it still delivers meanwhile fails isCurrent.
                inner->Set(next.Subscribe(Observer<U>(
                    [down, isCurrent](const U& value) {
                        if (isCurrent()) down.OnNext(value);
                    },
                    [down, isCurrent](std::exception_ptr error) {
                        if (isCurrent()) down.OnError(error);
                    },
                    [state, id, endIfDone] {
                        {
                            std::lock_guard lock(state->mutex);
                            // A late completion of a replaced stream must not touch innerActive,
                            // which by now describes its successor. Otherwise the result could
                            // complete while the newer stream is still running.
                            if (state->current != id) return;
                            state->innerActive = false;
                        }
                        endIfDone();
                    })));
            },
            [down](std::exception_ptr error) { down.OnError(error); },
            detail::OuterDone(state, endIfDone)));
        auto parts = std::vector<Subscription>();
        parts.push_back(std::move(outer));
        // The outer subscription doesn't own the inner one, so the slot needs a part of its own in
        // the composite.
        parts.push_back(Subscription([inner] { inner->Dispose(); }));
        return Subscription::Composite(std::move(parts));
    });
}

template <class T>
template <class F>
auto Stream<T>::SelectSwitch(F selector) const {
    // Switch requires a stream of streams, so a selector that returns anything else is rejected at
    // compile time.
    return Select(std::move(selector)).Switch();
}

template <class T>
template <class F>
auto Stream<T>::SelectMany(F selector) const {
    using Inner = std::invoke_result_t<F&, const T&>;
    static_assert(detail::StreamTraits<Inner>::IS_STREAM, "a selector must return a stream");
    using U = typename detail::StreamTraits<Inner>::Value;
    return Stream<U>([source = *this, selector](const Observer<U>& down) {
        auto state = std::make_shared<detail::SelectManyState>();
        auto endIfDone = [state, down] {
            bool end = false;
            {
                std::lock_guard lock(state->mutex);
                end = state->outerDone && state->inner.empty();
            }
            if (end) down.OnCompleted();
        };
        auto outer = source.Subscribe(Observer<T>(
            [state, down, endIfDone, selector](const T& value) {
                {
                    std::lock_guard lock(state->mutex);
                    // Checked before the selector runs, so that no caller code is started for a
                    // subscription that has been disposed.
                    if (state->disposed) return;
                }
                // The optional lets the stream be built inside the try block and subscribed
                // outside it. Inner needs no default constructor for this.
                std::optional<Inner> next;
                try {
                    next.emplace(selector(value));
                } catch (...) {
                    down.OnError(std::current_exception());
                    return;
                }
                // The slot is in the map before the stream is subscribed. A stream that completes
                // during Subscribe can thus find and remove its entry, and disposing can reach a
                // stream that is still starting.
                auto slot = std::make_shared<SubscriptionSlot>();
                std::uint64_t id = 0;
                {
                    std::lock_guard lock(state->mutex);
                    // The selector ran without the lock, so the subscription may have been
                    // disposed meanwhile. Without this second check a slot could be added after
                    // the map was emptied, and nothing would dispose it.
                    if (state->disposed) return;
                    id = ++state->next;
                    state->inner.emplace(id, slot);
                }
                // An inner stream that ends while being subscribed has left
                // the map already; its slot then disposes what Set hands it.
                slot->Set(next->Subscribe(
                    Observer<U>([down](const U& each) { down.OnNext(each); },
                                [down](std::exception_ptr error) { down.OnError(error); },
                                [state, id, endIfDone] {
                                    std::shared_ptr<SubscriptionSlot> done;
                                    {
                                        std::lock_guard lock(state->mutex);
                                        auto it = state->inner.find(id);
                                        // The entry is gone when disposing has taken over the map;
                                        // that side then disposes the slot.
                                        if (it == state->inner.end()) return;
                                        // Moved out of the map so that the slot is disposed after
                                        // the lock is released.
                                        done = std::move(it->second);
                                        state->inner.erase(it);
                                    }
                                    done->Dispose();
                                    // With the outer stream done and streams 1 and 2 running, the
                                    // end of 1 leaves one entry and nothing happens; the end of 2
                                    // empties the map and completes the result.
                                    endIfDone();
                                })));
            },
            [down](std::exception_ptr error) { down.OnError(error); },
            detail::OuterDone(state, endIfDone)));
        auto parts = std::vector<Subscription>();
        parts.push_back(std::move(outer));
        parts.push_back(Subscription([state] {
            // The map is taken over under the lock and its slots are disposed outside it, since
            // disposing runs code that may come back to this state.
            std::map<std::uint64_t, std::shared_ptr<SubscriptionSlot>> running;
            {
                std::lock_guard lock(state->mutex);
                state->disposed = true;
                running.swap(state->inner);
            }
            for (auto& [id, slot] : running) slot->Dispose();
        }));
        return Subscription::Composite(std::move(parts));
    });
}

template <class T>
Stream<T> Stream<T>::Share() const {
    // Made when Share is called, not per subscription as in the other operators. All copies of the
    // returned stream therefore use one upstream connection, while a second call to Share makes a
    // separate one.
    auto state = std::make_shared<detail::ShareState<T>>(*this);
    return Stream<T>([state](const Observer<T>& down) { return state->Add(down); });
}

}  // namespace platform
