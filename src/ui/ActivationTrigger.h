// Publishes the activation, deactivation and destruction of the object it
// sits on, for components that follow another object's state (the background
// blur follows its popups). main thread
#pragma once

#include <memory>

#include "platform/rx/EventStream.h"
#include "platform/scene/Component.h"

namespace ui {

class ActivationTrigger : public platform::Component {
  public:
    enum class Change { Activated, Deactivated, Destroyed };

    // Each change as it happens: Activated / Deactivated follow the
    // component's activity (its object active in hierarchy); Destroyed comes
    // once, after the last Deactivated, while the object still exists.
    platform::EventStream<Change> changes;

    ActivationTrigger() = default;
    // A copy publishes on a stream of its own.
    ActivationTrigger(const ActivationTrigger& other) : platform::Component(other) {}
    ~ActivationTrigger() override { *_alive = false; }

    // True until the component is freed (also when its object goes without
    // hooks, as a whole scene does): while it holds, the object exists.
    std::shared_ptr<const bool> AliveFlag() const { return _alive; }

  protected:
    void OnActivate() override { changes.Publish(Change::Activated); }
    void OnDeactivate() override { changes.Publish(Change::Deactivated); }
    void OnDestroy() override { changes.Publish(Change::Destroyed); }

  private:
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ui
