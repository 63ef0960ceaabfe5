// The menu's intro: the pictured strings vibrate one after another in a
// fixed pattern while the intro sound plays, and the sound fades out the
// first time the start screen is left. main thread
//
// Pattern, in ms after the intro starts (`delay` ms after the component is
// first active); each entry shakes that string of `strings` and of
// `strings2` (14 vibrations a set):
//   0: 3   300: 2   600: 1   900: 0   1300: 3   1600: 2   1900: 1   2200: 0
//   3000: 0 1 2 3 4 5
// A vibration shakes the string's anchored position for SHAKE_SECONDS with
// strength (5, −5), vibrato 10 and randomness 90, fading out, along OutQuart.
// Vibrations of one string may overlap; every one shakes about the place
// the string had when the component was first active, so the string rests
// there when the last ends (a shake about wherever an earlier one had left
// it would end off its place).
//
// The sound (the AudioSource on the component's object) starts `delay` ms
// after first active whether or not the component is enabled then; it does
// not start at all once the start screen has been left. At the first
// deactivation of `startCanvasGroup`'s object a playing sound fades to 0
// over `fade` seconds, stops, and gets its volume 1 back. Disabling the
// component stops the vibrations that have not begun; those under way finish.
#pragma once

#include <array>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/rx/Subscription.h"
#include "platform/rx/SubscriptionBag.h"
#include "platform/scene/Component.h"

namespace platform {
class AudioSource;
class CanvasGroup;
class RectTransform;
}  // namespace platform

namespace ui {

class IntroStrings : public platform::Component {
  public:
    static constexpr int STRINGS = 6;
    struct Entry {
        int ms;
        std::vector<int> strings;
    };
    // The pattern above.
    static const std::vector<Entry>& Pattern();

    static constexpr float SHAKE_SECONDS = 2.0f;
    static constexpr platform::Vec3 SHAKE_STRENGTH{5.0f, -5.0f, 0.0f};
    static constexpr int SHAKE_VIBRATO = 10;
    static constexpr float SHAKE_RANDOMNESS = 90.0f;

    // Set with the scene.
    platform::CanvasGroup* startCanvasGroup = nullptr;
    std::array<platform::RectTransform*, STRINGS> strings{};
    std::array<platform::RectTransform*, STRINGS> strings2{};
    float delay = 0.0f;  // milliseconds
    float fade = 1.0f;   // seconds

    IntroStrings() = default;
    IntroStrings(const IntroStrings& other);
    ~IntroStrings() override;

  protected:
    void OnFirstActive() override;
    void OnDeactivate() override;

  private:
    void Vibrate(platform::RectTransform* string, platform::Vec2 rest);
    void StartSound();
    void StartScreenLeft();

    std::array<platform::Vec2, STRINGS> _rest{};
    std::array<platform::Vec2, STRINGS> _rest2{};
    // The vibrations still to come; ended when the component is disabled.
    platform::SubscriptionBag _pending;
    platform::Subscription _sound;
    platform::Subscription _leave;
    platform::AudioSource* _source = nullptr;
    bool _left = false;
};

}  // namespace ui
