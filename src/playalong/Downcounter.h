// The countdown before timed play: "3", "2", "1", one second each, then
// "Go!" — or, on the first count of each visit to the play screen, a short
// hint in the system language in its place, up for 2 s.
//
// One step: the label at full alpha (its colour kept) and scale 1 shows the
// text; then together, over 1 s with the tween library's default ease, its
// alpha goes to 0 and its scale to 2; the step ends with the scale tween.
//
//   t = 0   "3"           t = 3   `_done`, then "Go!" (to t = 4) or the
//   t = 1   "2"                   hint (up until t = 5 or the play screen
//   t = 2   "1"                   is left, whichever comes first)
//
// The component sits on its own view, which is active exactly while a count
// runs: subscribing to runAndWaitDone() activates it (that starts a count)
// and the routine deactivates it at its end. Leaving the play screen
// deactivates it, which stops the count and ends every pending
// runAndWaitDone() without an event. The hint label is a view of its own so
// that it outlives the count. main thread
#pragma once

#include <string>

#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace playalong {

class Downcounter : public platform::Component {
  public:
    // One step's length, and how long the hint stays up.
    static constexpr double STEP_SECONDS = 1.0;
    static constexpr double HINT_SECONDS = 2.0;
    static constexpr float STEP_SCALE = 2.0f;

    Downcounter() = default;
    // Copies the configuration (labels, hint texts).
    Downcounter(const Downcounter& other)
        : Component(other),
          text(other.text),
          tutorial(other.tutorial),
          tutorialView(other.tutorialView),
          ru(other.ru),
          en(other.en) {}
    ~Downcounter() override;

    // ---- configuration (the scene's) ----
    // The count's label (on the countdown's view or below it).
    platform::Text* text = nullptr;
    // The hint's label, on a view of its own: `tutorialView` when set (the
    // label with its plate, say), otherwise the label's own object.
    platform::Text* tutorial = nullptr;
    platform::GameObject* tutorialView = nullptr;
    std::string ru;
    std::string en;

    // ---- shared state (the run's) ----
    static inline Downcounter* instance = nullptr;
    // One event each time a count reaches its end.
    static inline platform::EventStream<platform::Signal> _done;
    // The hint has been shown during this visit to the play screen.
    static inline bool tutorialShown = false;

    // Starts a count (unless one runs) and delivers the first `_done` after
    // the subscription, then completes; completes without an event when the
    // countdown's view goes off first, or at once when there is no
    // countdown or its view cannot come on.
    static platform::Stream<platform::Signal> runAndWaitDone();

    // Back to the start of the run (tests and fresh runs).
    static void ResetRunState();

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

  private:
    platform::Routine Count();
    // The label reset and its two tweens started for `t`.
    void StartStep(const char* t);
    void KillTweens();
    void ShowHint();
    platform::GameObject* HintView() const;

    // The countdown's view went off (a count ended or was cut short).
    static inline platform::EventStream<platform::Signal> _off;

    platform::TweenPtr _fade;
    platform::TweenPtr _scale;
    bool _stepDone = false;
    platform::Subscription _onPlay;
    platform::Subscription _scene;
    platform::Subscription _hint;
};

}  // namespace playalong
