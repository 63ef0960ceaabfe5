// An event of an ad object: handlers added and removed on any thread, raised
// by the SDK on its event thread.
//
// Raise calls the handlers present when it starts, in the order they were
// added, with no lock held (a handler may add or remove handlers). A handler
// removed while a Raise is running on another thread may still be called by
// that Raise once. any thread
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class AdEvent {
  public:
    using Handler = std::function<void(const Args&...)>;
    // 0 is never an id.
    using HandlerId = long;

    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    HandlerId Add(Handler handler) {
        std::lock_guard lock(_mutex);
        const HandlerId id = ++_lastId;
        _handlers.emplace_back(id, std::make_shared<const Handler>(std::move(handler)));
        return id;
    }
    // An unknown id (or 0) does nothing.
    void Remove(HandlerId id) {
        std::shared_ptr<const Handler> dropped;
        std::lock_guard lock(_mutex);
        for (auto it = _handlers.begin(); it != _handlers.end(); ++it) {
            if (it->first == id) {
                dropped = std::move(it->second);
                _handlers.erase(it);
                return;
            }
        }
    }
    void Clear() {
        std::vector<Entry> dropped;
        std::lock_guard lock(_mutex);
        dropped.swap(_handlers);
    }

    // SDK side: the event thread.
    void Raise(const Args&... args) const {
        std::vector<std::shared_ptr<const Handler>> snapshot;
        {
            std::lock_guard lock(_mutex);
            snapshot.reserve(_handlers.size());
            for (const auto& entry : _handlers) snapshot.push_back(entry.second);
        }
        for (const auto& handler : snapshot) {
            if (*handler) (*handler)(args...);
        }
    }

  private:
    using Entry = std::pair<HandlerId, std::shared_ptr<const Handler>>;
    mutable std::mutex _mutex;
    std::vector<Entry> _handlers;
    HandlerId _lastId = 0;
};

}  // namespace platform
