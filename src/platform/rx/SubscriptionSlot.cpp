#include "platform/rx/SubscriptionSlot.h"

#include <utility>

namespace platform {

// Disposal always happens outside the lock: ending a subscription runs code
// that may come back to this slot.

SubscriptionSlot::~SubscriptionSlot() {
    Dispose();
}

void SubscriptionSlot::Set(Subscription subscription) {
    Subscription old;
    {
        std::lock_guard lock(_mutex);
        if (_disposed) {
            old = std::move(subscription);
        } else {
            old = std::exchange(_current, std::move(subscription));
        }
    }
    old.Dispose();
}

void SubscriptionSlot::Dispose() {
    Subscription old;
    {
        std::lock_guard lock(_mutex);
        _disposed = true;
        old = std::move(_current);
    }
    old.Dispose();
}

bool SubscriptionSlot::IsDisposed() const {
    std::lock_guard lock(_mutex);
    return _disposed;
}

}  // namespace platform
