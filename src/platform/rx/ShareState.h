// The connection behind Stream::Share; included by StreamCombine.h.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/rx/Observer.h"
#include "platform/rx/Subscription.h"

namespace platform {

template <class T>
class Stream;

namespace detail {

// The subscribers of one shared stream and its single upstream subscription,
// made when the first subscriber arrives and ended when the last one leaves
// or the upstream ends. Each connection has its own generation, so that late
// notifications of an ended connection reach nobody. Any thread; subscribers
// are called outside the lock.
template <class T>
class ShareState : public std::enable_shared_from_this<ShareState<T>> {
  public:
    explicit ShareState(Stream<T> source) : _source(std::move(source)) {}

    Subscription Add(const Observer<T>& down) {
        std::uint64_t id = 0;
        std::uint64_t generation = 0;
        bool connect = false;
        {
            std::lock_guard lock(_mutex);
            id = ++_nextId;
            _observers.emplace_back(id, down);
            if (!_connected) {
                _connected = true;
                generation = ++_generation;
                connect = true;
            }
        }
        if (connect) Connect(generation);
        return Subscription([weak = this->weak_from_this(), id] {
            if (auto self = weak.lock()) self->Remove(id);
        });
    }

    std::size_t SubscriberCount() const {
        std::lock_guard lock(_mutex);
        return _observers.size();
    }

  private:
    using Entry = std::pair<std::uint64_t, Observer<T>>;

    void Connect(std::uint64_t generation) {
        auto self = this->shared_from_this();
        Subscription upstream = _source.Subscribe(Observer<T>(
            [self, generation](const T& value) {
                for (const auto& entry : self->Snapshot(generation)) entry.second.OnNext(value);
            },
            [self, generation](std::exception_ptr error) {
                for (const auto& entry : self->Finish(generation)) entry.second.OnError(error);
            },
            [self, generation] {
                for (const auto& entry : self->Finish(generation)) entry.second.OnCompleted();
            }));
        Subscription stale;
        {
            std::lock_guard lock(_mutex);
            if (_connected && _generation == generation) {
                _upstream = std::move(upstream);
            } else {
                stale = std::move(upstream);
            }
        }
        stale.Dispose();
    }

    std::vector<Entry> Snapshot(std::uint64_t generation) const {
        std::lock_guard lock(_mutex);
        if (!_connected || _generation != generation) return {};
        return _observers;
    }

    // The upstream ended: everyone still here gets the end, and the next
    // subscriber connects anew.
    std::vector<Entry> Finish(std::uint64_t generation) {
        std::vector<Entry> taken;
        Subscription upstream;
        {
            std::lock_guard lock(_mutex);
            if (!_connected || _generation != generation) return {};
            _connected = false;
            taken = std::move(_observers);
            _observers.clear();
            upstream = std::move(_upstream);
        }
        upstream.Dispose();
        return taken;
    }

    void Remove(std::uint64_t id) {
        Subscription upstream;
        std::vector<Entry> removed;
        {
            std::lock_guard lock(_mutex);
            for (auto it = _observers.begin(); it != _observers.end(); ++it) {
                if (it->first != id) continue;
                removed.push_back(std::move(*it));
                _observers.erase(it);
                break;
            }
            if (!removed.empty() && _observers.empty() && _connected) {
                _connected = false;
                upstream = std::move(_upstream);
            }
        }
        upstream.Dispose();
    }

    const Stream<T> _source;
    mutable std::mutex _mutex;
    std::vector<Entry> _observers;
    std::uint64_t _nextId = 0;
    std::uint64_t _generation = 0;
    bool _connected = false;
    Subscription _upstream;
};

}  // namespace detail

}  // namespace platform
