#pragma once

#include <cstddef>
#include <vector>

#include "platform/rx/Subscription.h"

namespace platform {

// Subscriptions that end together, typically those a component makes when it
// is activated and ends when it is deactivated. Disposes what it holds when
// destroyed. Main thread (not synchronised).
class SubscriptionBag {
  public:
    SubscriptionBag() = default;
    ~SubscriptionBag();
    SubscriptionBag(const SubscriptionBag&) = delete;
    SubscriptionBag& operator=(const SubscriptionBag&) = delete;

    void Add(Subscription subscription);
    // Disposes every held subscription in the order they were added and
    // empties the bag. Subscriptions added while this runs stay in the bag.
    void DisposeAll();

    std::size_t Size() const { return _items.size(); }
    bool Empty() const { return _items.empty(); }

  private:
    std::vector<Subscription> _items;
};

}  // namespace platform
