#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/rx/EventStream.h"
#include "platform/rx/Stream.h"
#include "platform/rx/Subscription.h"

namespace platform {

// A value that publishes its changes and hands its current value to each new
// subscriber at once. Set() publishes only a value that differs (!=) from
// the current one; SetForced() always publishes.
//
// Subscribers are called in subscription order with the value being set. If
// one of them sets a newer value, that value reaches every subscriber, and
// the older one is not delivered to those it had not reached yet: no
// subscriber ends up holding a stale value.
//
// Main thread (or any single thread at a time); subscribers run on the
// setting thread.
template <class T>
class ObservableValue {
  public:
    ObservableValue() requires std::default_initializable<T>
        : _state(std::make_shared<State>(T{})) {}
    explicit ObservableValue(T initial) : _state(std::make_shared<State>(std::move(initial))) {}
    ObservableValue(const ObservableValue&) = delete;
    ObservableValue& operator=(const ObservableValue&) = delete;

    const T& Value() const { return _state->value; }
    operator const T&() const { return _state->value; }

    void Set(const T& value) {
        if (_state->value != value) SetForced(value);
    }
    void SetForced(const T& value) {
        FRETLINE_ASSERT_NOT_AUDIO_THREAD();
        State::Assign(_state, value);
    }

    // `fn` takes the value or nothing; it runs once at once with the current
    // value, then at every publish.
    template <class F>
    Subscription Subscribe(F&& fn) {
        return State::Subscribe(_state, detail::NextHandler<T>(std::forward<F>(fn)));
    }

    // The current value at subscription, then every publish; never completes.
    Stream<T> AsStream() const {
        return Stream<T>([weak = std::weak_ptr<State>(_state)](const Observer<T>& down) {
            auto state = weak.lock();
            if (!state) return Subscription();
            return State::Subscribe(state, [down](const T& value) { down.OnNext(value); });
        });
    }

    std::size_t SubscriberCount() const { return _state->changes.SubscriberCount(); }
    // Drops every subscriber (their handles become no-ops); the value stays.
    void Clear() { _state->changes.Clear(); }

  private:
    struct State {
        explicit State(T initial) : value(std::move(initial)) {}

        static void Assign(const std::shared_ptr<State>& state, const T& value) {
            state->value = value;
            const std::uint64_t version = ++state->version;
            // Subscribers get a copy: the held value may change under them.
            const T published = state->value;
            state->changes._state->PublishWhile(
                published, [&state, version] { return state->version == version; });
        }

        static Subscription Subscribe(const std::shared_ptr<State>& state,
                                      std::function<void(const T&)> fn) {
            // Subscribed before the first call, so a value set from inside
            // that call reaches the subscriber too.
            auto first = fn;
            auto subscription = state->changes.Subscribe(std::move(fn));
            const T current = state->value;
            first(current);
            return subscription;
        }

        T value;
        std::uint64_t version = 0;
        EventStream<T> changes;
    };

    std::shared_ptr<State> _state;
};

}  // namespace platform
