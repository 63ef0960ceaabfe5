// The strings of the play screen: the string views, their layout for the
// current instrument (six strings for the guitars, four for the bass) and
// the tap stream.
//
// Every time the primary pointer slides onto a string at rest, that string
// view is published on `taps` (see GStrings::String); the active mode
// subscribes and tells the view what to play.
//
// Layout pass (Layout): the vertical layout group on this object stacks the
// views only while it is enabled, and a shake moves a view away from its
// place, so the places are measured once and the group is switched off:
//   1. running shakes end (each view back at its last origin), the group is
//      enabled and lays the views out;
//   2. at the end of the current frame the group lays the views out once
//      more (a pluck since step 1 has shaken its view off its place) and
//      every view's local position becomes its `origin`;
//   3. the group is disabled and the pass's action, if any, runs.
// A Strings that is not active lays out and measures at once instead.
//
// One component in the game scene; it registers itself as `instance` at
// creation. While active it follows GameManager::guitar with ChangeLayout.
// main thread
#pragma once

#include <functional>
#include <vector>

#include "game/GameManager.h"
#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"

namespace platform {
class VerticalLayoutGroup;
}

namespace GStrings {
class String;
}

namespace Guitar {

class Strings : public platform::Component {
  public:
    // Spacing between the strings of the six-string and of the bass layout.
    static constexpr float SPACING = 5.0f;
    static constexpr float BASS_SPACING = 49.0f;

    // The live component; null before its creation and after it is destroyed.
    static inline Strings* instance = nullptr;
    // A view each time the primary pointer slides onto a string at rest.
    // Lives for the run.
    static inline platform::EventStream<GStrings::String*> taps;
    // Back to the start of the run (tests and fresh runs): no instance, no
    // subscriber on `taps`.
    static void ResetRunState() {
        instance = nullptr;
        taps.Clear();
    }

    Strings() = default;
    // `views`: the string views, in the order chord shapes give their frets.
    explicit Strings(std::vector<GStrings::String*> views);
    Strings(const Strings& other);
    ~Strings() override;

    // The scene's string views (replacing those set before).
    void SetStrings(std::vector<GStrings::String*> views) { _strings = std::move(views); }

    // The views of `instance`; empty without one.
    static const std::vector<GStrings::String*>& strings();
    // The vertical layout group on `instance`'s object, or null.
    static platform::VerticalLayoutGroup* vgl();

    // Unlit() on every view.
    static void Unlit();
    // The layout pass (above), then `action`.
    static void Layout(std::function<void()> action = {});
    // Shows the views with idx 4 and 5 unless `gtr` is Bass (hidden for
    // Bass), sets the spacing (BASS_SPACING for Bass, SPACING otherwise),
    // then Layout().
    static void ChangeLayout(GameManager::Guitar gtr);

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;
    void OnCloned(const platform::CloneMap& map) override;

  private:
    static void Measure();
    static void EndPass(const std::function<void()>& action);
    platform::Routine LayoutAtEndOfFrame(std::function<void()> action);

    std::vector<GStrings::String*> _strings;
    platform::SubscriptionBag _active;
};

}  // namespace Guitar
