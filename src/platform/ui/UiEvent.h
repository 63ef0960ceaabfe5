#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rx/Signal.h"
#include "platform/rx/Stream.h"
#include "platform/rx/Subscription.h"

namespace platform {

// A widget's event (a button's click, a slider's value change) with two kinds
// of listener:
//
//   configured  added by the scene that lays out the widget (AddConfigured);
//               switched on and off as a set (SetConfiguredEnabled); copied
//               when the widget's object is cloned; never removed.
//   code        added at run time (AddListener, Subscribe); removed one by
//               one or all together (RemoveAllListeners, which leaves the
//               configured ones alone); not copied by a clone.
//
// Invoke calls the configured listeners (when enabled), then the code ones,
// each in the order added, over a snapshot: a listener added during an
// Invoke is first called by the next one, one removed during it is not
// called any more. Main thread only.
template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    UiEvent() : _code(std::make_shared<CodeListeners>()) {}
    UiEvent(const UiEvent& other)
        : _configured(other._configured),
          _configuredEnabled(other._configuredEnabled),
          _code(std::make_shared<CodeListeners>()) {}
    UiEvent& operator=(const UiEvent& other) {
        _configured = other._configured;
        _configuredEnabled = other._configuredEnabled;
        return *this;
    }

    void AddConfigured(Listener fn) {
        _configured.push_back(std::make_shared<const Listener>(std::move(fn)));
    }
    void SetConfiguredEnabled(bool enabled) { _configuredEnabled = enabled; }
    bool ConfiguredEnabled() const { return _configuredEnabled; }
    int ConfiguredCount() const { return static_cast<int>(_configured.size()); }

    ListenerId AddListener(Listener fn) { return _code->Add(std::move(fn)); }
    // An id of another event, or one already removed: nothing.
    void RemoveListener(ListenerId id) { _code->Remove(id); }
    void RemoveAllListeners() { _code->Clear(); }
    int ListenerCount() const { return static_cast<int>(_code->slots.size()); }

    // A code listener that lasts until the handle is disposed (disposing it
    // after the event is gone does nothing).
    Subscription Subscribe(Listener fn) { return Listen(_code, std::move(fn)); }

    // The code listener's view as a stream: each Invoke is a value (a Signal
    // for an event without arguments). A subscription is a code listener
    // until it is disposed; a stream of an event that is gone delivers
    // nothing.
    auto AsStream() requires(sizeof...(Args) <= 1) {
        using V =
            std::conditional_t<sizeof...(Args) == 0, Signal,
                               std::tuple_element_t<0, std::tuple<std::decay_t<Args>..., void>>>;
        return Stream<V>([weak = std::weak_ptr<CodeListeners>(_code)](const Observer<V>& down) {
            const std::shared_ptr<CodeListeners> code = weak.lock();
            if (!code) return Subscription();
            return Listen(code, [down](Args... args) { down.OnNext(V{args...}); });
        });
    }

    void Invoke(Args... args) {
        if (_configuredEnabled) {
            const auto configured = _configured;
            for (const auto& fn : configured) {
                if (*fn) (*fn)(args...);
            }
        }
        // Keeps the listeners alive even if the widget goes during a call.
        const std::shared_ptr<CodeListeners> code = _code;
        const auto snapshot = code->slots;
        for (const auto& slot : snapshot) {
            if (slot->active && slot->fn) slot->fn(args...);
        }
    }

  private:
    struct Slot {
        ListenerId id;
        Listener fn;
        bool active = true;
    };
    struct CodeListeners {
        ListenerId nextId = 1;
        std::vector<std::shared_ptr<Slot>> slots;

        ListenerId Add(Listener fn) {
            const ListenerId id = nextId++;
            slots.push_back(std::make_shared<Slot>(Slot{id, std::move(fn)}));
            return id;
        }
        void Remove(ListenerId id) {
            for (const auto& s : slots) {
                if (s->id == id) s->active = false;
            }
            std::erase_if(slots, [id](const auto& s) { return s->id == id; });
        }
        void Clear() {
            for (const auto& s : slots) s->active = false;
            slots.clear();
        }
    };

    // A code listener on `code` until the handle is disposed (disposing it
    // after the event is gone does nothing).
    static Subscription Listen(const std::shared_ptr<CodeListeners>& code, Listener fn) {
        const ListenerId id = code->Add(std::move(fn));
        return Subscription([weak = std::weak_ptr<CodeListeners>(code), id] {
            if (auto live = weak.lock()) live->Remove(id);
        });
    }

    std::vector<std::shared_ptr<const Listener>> _configured;
    bool _configuredEnabled = true;
    std::shared_ptr<CodeListeners> _code;
};

}  // namespace platform
