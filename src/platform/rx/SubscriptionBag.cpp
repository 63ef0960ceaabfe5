#include "platform/rx/SubscriptionBag.h"

#include <utility>

namespace platform {

SubscriptionBag::~SubscriptionBag() {
    DisposeAll();
}

void SubscriptionBag::Add(Subscription subscription) {
    if (subscription.IsActive()) _items.push_back(std::move(subscription));
}

void SubscriptionBag::DisposeAll() {
    // Moved out so that disposals which add to the bag don't disturb the loop.
    auto taken = std::move(_items);
    _items.clear();
    for (auto& item : taken) item.Dispose();
}

}  // namespace platform
