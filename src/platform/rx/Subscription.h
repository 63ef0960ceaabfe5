#pragma once

#include <functional>
#include <vector>

namespace platform {

class SubscriptionBag;

// The handle of one subscription: disposing it ends the subscription. Move
// only; the handle disposes when it is destroyed or assigned over, so a
// member subscription ends with its owner. Forever() lets a subscription run
// for the rest of the program instead.
//
// Dispose() runs the end action at most once; later calls, and calls on an
// empty or moved-from handle, do nothing. The end action may itself dispose
// other handles. A handle is not shared between threads, but the action it
// runs is safe on any thread for every subscription made by this library.
class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    // `onDispose` runs once, at the first Dispose() (or destruction).
    explicit Subscription(std::function<void()> onDispose);
    ~Subscription();

    Subscription(Subscription&& other) noexcept;
    // Disposes what this handle held, then takes over `other`'s.
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void Dispose();
    // Detaches the subscription from the handle without ending it: it lasts
    // as long as its source does.
    void Forever();
    // Hands the subscription to `bag`, which disposes it with the others.
    void AddTo(SubscriptionBag& bag);
    // True while there is still something to dispose.
    bool IsActive() const { return static_cast<bool>(_onDispose); }

    // One handle that disposes all of `parts`, in order.
    static Subscription Composite(std::vector<Subscription> parts);

  private:
    std::function<void()> _onDispose;
};

}  // namespace platform
