// Thread and time operators of Stream<T>; included by Stream.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/rx/MainThread.h"
#include "platform/rx/Stream.h"
#include "platform/rx/SubscriptionSlot.h"
#include "platform/rx/ThreadPool.h"
#include "platform/rx/TimeoutError.h"

namespace platform {

namespace detail {

// The waiting timers of one Delay subscription. A fired timer leaves the
// set, so a long-lived subscription does not pile up handles. Any thread.
struct DelayTimers {
    // Guards all the fields below; it is not held while timers are started or disposed.
    std::mutex mutex;
    bool disposed = false;
    std::uint64_t nextId = 0;
    // Handles of timers that haven't fired yet, by the number Schedule gave them.
    std::map<std::uint64_t, Subscription> pending;
    // Timers that fired before their handle was stored (only possible when
    // scheduling off the main thread).
    std::set<std::uint64_t> firedEarly;

    // Works in three steps: reserve a number under the lock, start the timer without it, then
    // store the handle under the lock again. The timer may fire or the subscription may be
    // disposed between the steps, and the last step sorts out both cases.
    static void Schedule(const std::shared_ptr<DelayTimers>& self, double seconds, bool unscaled,
                         std::function<void()> fn) {
        std::uint64_t id = 0;
        {
            std::lock_guard lock(self->mutex);
            if (self->disposed) return;
            id = ++self->nextId;
        }
        auto timer = MainThread::After(
            seconds,
            [weak = std::weak_ptr<DelayTimers>(self), id, fn = std::move(fn)] {
                // The callback holds only a weak pointer, because this object owns the timer's
                // handle and a strong one could keep both alive in a circle. The entry is removed
                // before `fn` runs the subscriber's code.
                if (auto timers = weak.lock()) timers->Fired(id);
                fn();
            },
            unscaled);
        Subscription stale;
        {
            std::lock_guard lock(self->mutex);
            // Dispose ran while the timer was being started and couldn't find it in `pending`, so
            // it has to be disposed here.
            if (self->disposed) {
                stale = std::move(timer);
            } else if (self->firedEarly.erase(id) == 0) {
                // Stored only if the timer hasn't fired. If timer 1 fired early, erase removes its
                // mark and returns 1, and the spent handle is not kept.
                self->pending.emplace(id, std::move(timer));
            }
        }
        stale.Dispose();
    }

    void Fired(std::uint64_t id) {
        // Declared before the lock and so destroyed after it, which keeps the handle's destruction
        // outside the mutex.
        Subscription spent;
        std::lock_guard lock(mutex);
        auto it = pending.find(id);
        if (it == pending.end()) {
            firedEarly.insert(id);
            return;
        }
        // A fired one-shot timer's handle disposes nothing.
        spent = std::move(it->second);
        pending.erase(it);
    }

    void Dispose() {
        std::map<std::uint64_t, Subscription> taken;
        {
            std::lock_guard lock(mutex);
            disposed = true;
            // Taking the whole map under the lock leaves `pending` empty, so a second call finds
            // nothing to dispose. The handles are disposed after the lock is released.
            taken.swap(pending);
        }
        for (auto& entry : taken) entry.second.Dispose();
    }
};

}  // namespace detail

template <class T>
Stream<T> Stream<T>::Delay(double seconds, bool unscaled) const {
    return Stream<T>([source = *this, seconds, unscaled](const Observer<T>& down) {
        auto timers = std::make_shared<detail::DelayTimers>();
        auto upstream = source.Subscribe(Observer<T>(
            [down, timers, seconds, unscaled](const T& value) {
                // Each value gets a timer of its own and a copy of itself, so the spacing is kept
                // to within a frame: with a delay of 2 seconds, values at 1.0 and 1.5 are due at
                // 3.0 and 3.5.
                detail::DelayTimers::Schedule(timers, seconds, unscaled,
                                              [down, value] { down.OnNext(value); });
            },
            [down, timers](std::exception_ptr error) {
                // The waiting timers are cancelled before the error is delivered, so no delayed
                // value can follow it.
                timers->Dispose();
                down.OnError(error);
            },
            [down, timers, seconds, unscaled] {
                // The completion waits like a value; passed on at once, it would stop `down` and
                // lose the values still waiting.
                detail::DelayTimers::Schedule(timers, seconds, unscaled,
                                              [down] { down.OnCompleted(); });
            }));
        std::vector<Subscription> parts;
        parts.push_back(std::move(upstream));
        // Ending the upstream doesn't cancel timers already started, so they need a part of their
        // own.
        parts.push_back(Subscription([timers] { timers->Dispose(); }));
        return Subscription::Composite(std::move(parts));
    });
}

template <class T>
Stream<T> Stream<T>::Timeout(double seconds, bool unscaled) const {
    struct Gate {
        // Counts the values received; a timer is valid only while this equals the number it was
        // armed with.
        std::atomic<std::uint64_t> generation{0};
        // Decides between timeout, error and completion: whoever changes it from false to true
        // delivers the ending, and the others do nothing.
        std::atomic<bool> done{false};
        SubscriptionSlot timer;
        SubscriptionSlot upstream;
    };
    return Stream<T>([source = *this, seconds, unscaled](const Observer<T>& down) {
        auto gate = std::make_shared<Gate>();
        // Each value starts a new generation; a timer of an older one is void.
        auto arm = [weak = std::weak_ptr<Gate>(gate), down, seconds, unscaled](std::uint64_t g) {
            auto self = weak.lock();
            if (!self) return;
            self->timer.Set(MainThread::After(
                seconds,
                [weak, down, seconds, g] {
                    auto live = weak.lock();
                    // The generation is compared before `done` is claimed, so an outdated timer
                    // can't end the stream. After the first value the generation is 1, and the
                    // timer armed with 0 returns here.
                    if (!live || live->generation.load() != g || live->done.exchange(true)) return;
                    live->upstream.Dispose();
                    down.OnError(std::make_exception_ptr(TimeoutError(seconds)));
                },
                unscaled));
        };
        // Armed before the source is subscribed, so the limit also covers a source that never
        // delivers anything.
        arm(0);
        gate->upstream.Set(source.Subscribe(Observer<T>(
            [down, gate, arm](const T& value) {
                if (gate->done.load()) return;
                // The new timer starts before the value is delivered, so the time the subscriber
                // spends on it counts towards the next limit.
                arm(++gate->generation);
                down.OnNext(value);
            },
            [down, gate](std::exception_ptr error) {
                if (gate->done.exchange(true)) return;
                gate->timer.Dispose();
                down.OnError(error);
            },
            [down, gate] {
                if (gate->done.exchange(true)) return;
                gate->timer.Dispose();
                down.OnCompleted();
            })));
        return Subscription([gate] {
            // Set first, so that a timer or a value arriving while the slots are being disposed is
            // turned away.
            gate->done.store(true);
            gate->timer.Dispose();
            gate->upstream.Dispose();
        });
    });
}

template <class T>
Stream<T> Stream<T>::SubscribeOnPool() const {
    return SubscribeOnPool(ThreadPool::Shared());
}

template <class T>
Stream<T> Stream<T>::SubscribeOnPool(ThreadPool& pool) const {
    // The pool is captured by reference and has to outlive the stream and its copies.
    return Stream<T>([source = *this, &pool](const Observer<T>& down) {
        // Links the caller to the job: the caller gets its subscription at once, before the
        // upstream one exists.
        auto slot = std::make_shared<SubscriptionSlot>();
        pool.Submit([source, down, slot] {
            // If the subscription was disposed while the job was queued, the source's work is not
            // started.
            if (slot->IsDisposed()) return;
            slot->Set(source.Subscribe(
                detail::Forwarding<T>(down, [down](const T& value) { down.OnNext(value); })));
        });
        return Subscription([slot] { slot->Dispose(); });
    });
}

template <class T>
Stream<T> Stream<T>::ObserveOnMain() const {
    return Stream<T>([source = *this](const Observer<T>& down) {
        // A stopped `down` ignores what is still queued, so disposing needs
        // no access to the queue.
        return source.Subscribe(Observer<T>(
            [down](const T& value) { MainThread::Post([down, value] { down.OnNext(value); }); },
            [down](std::exception_ptr error) {
                // Errors take the same queue as values and so can't overtake those posted earlier,
                // unlike in Delay. Each job holds its own copy of `down` and the error, as it runs
                // after this handler has returned.
                MainThread::Post([down, error] { down.OnError(error); });
            },
            [down] { MainThread::Post([down] { down.OnCompleted(); }); }));
    });
}

}  // namespace platform
