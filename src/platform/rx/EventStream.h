#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/app/ThreadCheck.h"
#include "platform/rx/Observer.h"
#include "platform/rx/Signal.h"
#include "platform/rx/Stream.h"
#include "platform/rx/Subscription.h"

namespace platform {

template <class T>
class ObservableValue;

// A stream of events without memory: a subscriber receives the events
// published after it subscribed, in subscription order.
//
// Publishing works on a snapshot of the subscribers taken when it starts: one
// that subscribes during a publish does not receive that event, one disposed
// during a publish is not called afterwards, and a subscriber may publish
// again (the nested publish runs to its end first). A subscriber that throws
// ends that publish; the exception reaches the publisher.
//
// Any thread but the audio thread; no lock is held while subscribers run, and
// they run on the publishing thread. A subscription may outlive the stream
// (disposing it is then a no-op).
template <class T>
class EventStream {
  public:
    EventStream() : _state(std::make_shared<State>()) {}
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    void Publish(const T& value) {
        FRETLINE_ASSERT_NOT_AUDIO_THREAD();
        _state->PublishWhile(value, [] { return true; });
    }
    void Publish() requires std::is_same_v<T, Signal> { Publish(Signal{}); }

    // `fn` takes the event or nothing.
    template <class F>
    Subscription Subscribe(F&& fn) {
        FRETLINE_ASSERT_NOT_AUDIO_THREAD();
        return State::Subscribe(_state, detail::NextHandler<T>(std::forward<F>(fn)));
    }

    // The events as a Stream; it never completes. Subscribing after the
    // event stream is gone gives a subscription that receives nothing.
    Stream<T> AsStream() const {
        return Stream<T>([weak = std::weak_ptr<State>(_state)](const Observer<T>& down) {
            auto state = weak.lock();
            if (!state) return Subscription();
            return State::Subscribe(state, [down](const T& value) { down.OnNext(value); });
        });
    }

    std::size_t SubscriberCount() const { return _state->Count(); }
    // Drops every subscriber (their handles become no-ops).
    void Clear() { _state->Clear(); }

  private:
    friend class ObservableValue<T>;

    struct Slot {
        explicit Slot(std::function<void(const T&)> handler) : fn(std::move(handler)) {}
        const std::function<void(const T&)> fn;
        std::atomic<bool> active{true};
    };
    using List = std::vector<std::shared_ptr<Slot>>;

    // Copy on write: publishing takes the current list without copying it,
    // and subscribers are released outside the lock, since their destructors
    // may come back here.
    struct State {
        std::mutex mutex;
        std::shared_ptr<const List> slots = std::make_shared<const List>();

        static Subscription Subscribe(const std::shared_ptr<State>& state,
                                      std::function<void(const T&)> fn) {
            auto slot = std::make_shared<Slot>(std::move(fn));
            std::shared_ptr<const List> old;
            {
                std::lock_guard lock(state->mutex);
                auto next = std::make_shared<List>(*state->slots);
                next->push_back(slot);
                old = std::exchange(state->slots, std::move(next));
            }
            // The list owns the subscriber; the handle only points at it.
            return Subscription(
                [weakState = std::weak_ptr<State>(state), weakSlot = std::weak_ptr<Slot>(slot)] {
                    auto s = weakSlot.lock();
                    if (!s) return;
                    s->active.store(false);
                    if (auto st = weakState.lock()) st->Remove(s.get());
                });
        }

        void Remove(const Slot* slot) {
            std::shared_ptr<const List> old;
            {
                std::lock_guard lock(mutex);
                auto next = std::make_shared<List>();
                next->reserve(slots->size());
                for (const auto& s : *slots) {
                    if (s.get() != slot) next->push_back(s);
                }
                old = std::exchange(slots, std::move(next));
            }
        }

        void Clear() {
            std::shared_ptr<const List> old;
            {
                std::lock_guard lock(mutex);
                old = std::exchange(slots, std::make_shared<const List>());
            }
            for (const auto& s : *old) s->active.store(false);
        }

        std::size_t Count() {
            std::lock_guard lock(mutex);
            return slots->size();
        }

        // Stops early once `keepGoing()` is false (a newer value took over).
        template <class P>
        void PublishWhile(const T& value, P keepGoing) {
            std::shared_ptr<const List> snapshot;
            {
                std::lock_guard lock(mutex);
                snapshot = slots;
            }
            for (const auto& slot : *snapshot) {
                if (!keepGoing()) return;
                if (slot->active.load()) slot->fn(value);
            }
        }
    };

    std::shared_ptr<State> _state;
};

}  // namespace platform
