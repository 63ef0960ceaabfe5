#include "platform/rx/Subscription.h"

#include <memory>
#include <utility>

#include "platform/rx/SubscriptionBag.h"

namespace platform {

Subscription::Subscription(std::function<void()> onDispose) : _onDispose(std::move(onDispose)) {}

Subscription::~Subscription() {
    Dispose();
}

Subscription::Subscription(Subscription&& other) noexcept
    : _onDispose(std::exchange(other._onDispose, nullptr)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Dispose();
        _onDispose = std::exchange(other._onDispose, nullptr);
    }
    return *this;
}

void Subscription::Dispose() {
    // Taken out first so that an action which reaches this handle again finds
    // it empty.
    auto action = std::exchange(_onDispose, nullptr);
    if (action) action();
}

void Subscription::Forever() {
    _onDispose = nullptr;
}

void Subscription::AddTo(SubscriptionBag& bag) {
    bag.Add(std::move(*this));
}

Subscription Subscription::Composite(std::vector<Subscription> parts) {
    // std::function needs a copyable target, so the parts live behind a
    // shared pointer.
    auto shared = std::make_shared<std::vector<Subscription>>(std::move(parts));
    return Subscription([shared] {
        auto taken = std::move(*shared);
        for (auto& part : taken) part.Dispose();
    });
}

}  // namespace platform
