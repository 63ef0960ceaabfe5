// Strings the enabled tween components on its own object into one sequence
// and plays it each time it is enabled. main thread
//
// Play(): a new paused sequence; each enabled ISequencable component of the
// object, in component order, is built and set up and joins by its addType
// (Append: its tween at the end; AppendInterval: a pause of its time; Join:
// its tween beside the previous step; AppendCallback, Insert: nothing). A
// value outside the enumeration stops the build there, logged with the
// object's path; what was built still plays. Then:
//   start      onStart (with disableEvents: the event system is switched off)
//   complete   onComplete (with disableEvents: EnableEventSystem; with
//              autoDisable: the Sequenser disables itself)
//   killed     EnableEventSystem (also the kill that follows completion)
// Disabling the Sequenser kills its sequence where it stands and calls
// EnableEventSystem, so pointer input comes back only once no enabled
// Sequenser is left in the scene.
#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/tween/TweenSequence.h"
#include "platform/ui/UiEvent.h"

namespace platform {
class EventSystem;
}

namespace ui {

class Sequenser : public platform::Component {
  public:
    platform::UiEvent<> onStart;
    platform::UiEvent<> onComplete;
    bool autoDisable = true;
    bool disableEvents = false;

    platform::SequencePtr seq;
    // The scene's event system, found at creation.
    platform::EventSystem* es = nullptr;

    Sequenser();
    Sequenser(const Sequenser& other);
    ~Sequenser() override;

    void Play();
    // Enables `es` unless an enabled Sequenser is left among the scene's
    // active objects.
    void EnableEventSystem();

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

  private:
    void AddListeners();

    bool _listenersAdded = false;
    bool _dying = false;

    // Every Sequenser alive, for EnableEventSystem.
    static std::vector<Sequenser*>& Live();
};

}  // namespace ui
