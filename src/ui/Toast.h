// A short message that fades in over the game, stays for a moment and fades
// out, without needing an answer. One component in the game scene shows one
// message at a time; a newer message replaces the one on screen at once and
// the cycle starts again from the alpha the panel has reached.
//
//   hidden   object inactive, alpha 0
//   showing  fade-in (fadeTime) → hold (showTime) → fade-out (fadeTime)
//            → hidden
//
// The fades run on unscaled time, in one TweenSequence with the id "fade".
// The component registers itself as `instance` at creation. main thread
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace platform {
class CanvasGroup;
class Text;
}  // namespace platform

namespace ui {

class Toast : public platform::Component {
  public:
    // The id of the running sequence.
    static constexpr const char* FADE_ID = "fade";

    // The live component; null before its creation and after it is destroyed.
    static inline Toast* instance = nullptr;
    // Back to the start of the run (tests and fresh runs).
    static void ResetRunState() { instance = nullptr; }

    // The panel, whose alpha fades, and the message label (scene settings).
    platform::CanvasGroup* cg = nullptr;
    platform::Text* txt = nullptr;
    // Seconds fully visible, and seconds of each fade.
    float showTime = 1.0f;
    float fadeTime = 0.2f;

    // instance->ShowToast(message); without a live toast the message only
    // goes to the log.
    static void Show(const std::string& message);

    // Also when the scene frees the object without its hooks.
    ~Toast() override;

    // Shows `msg` (see above).
    void ShowToast(const std::string& msg);

  protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace ui
