// Anything that can be locked behind a rewarded video: a track item, an
// instrument button. main thread
#pragma once

namespace catalog {

class ILocked {
  public:
    virtual ~ILocked() = default;

    // Whether it is locked now, read from its stored key.
    virtual bool locked() const = 0;
    // Shows it as locked and makes it inert. Stores nothing.
    virtual void Lock() = 0;
    // Stores the unlocked state and makes it usable.
    virtual void Unlock() = 0;
};

}  // namespace catalog
