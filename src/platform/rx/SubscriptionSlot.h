#pragma once

#include <mutex>

#include "platform/rx/Subscription.h"

namespace platform {

// A place for one subscription that may be filled after it has been asked to
// end, possibly from another thread: a subscription set after Dispose() is
// disposed at once. Setting a new one disposes the one before. Any thread.
class SubscriptionSlot {
  public:
    SubscriptionSlot() = default;
    ~SubscriptionSlot();
    SubscriptionSlot(const SubscriptionSlot&) = delete;
    SubscriptionSlot& operator=(const SubscriptionSlot&) = delete;

    void Set(Subscription subscription);
    void Dispose();
    bool IsDisposed() const;

  private:
    mutable std::mutex _mutex;
    bool _disposed = false;
    Subscription _current;
};

}  // namespace platform
