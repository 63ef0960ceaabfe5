/*
 * Turns a fixed timetable into delayed shakes and one delayed sound, all scheduled in a single
 * pass when the component is first active. The vibration timers, the sound timer and the
 * screen-left subscription are held apart because they end at different times. `_left` links the
 * last two: leaving the screen fades a playing sound or keeps a pending one from starting.
 */
#include "ui/IntroStrings.h"

#include "platform/audio/AudioSource.h"
#include "platform/rx/MainThread.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/ActivationTrigger.h"
#include "util/Extensions.h"

namespace ui {

const std::vector<IntroStrings::Entry>& IntroStrings::Pattern() {
    static const std::vector<Entry> pattern = {
        {0, {3}},    {300, {2}},  {600, {1}},
        {900, {0}},  {1300, {3}}, {1600, {2}},
        {1900, {1}}, {2200, {0}}, {3000, {0, 1, 2, 3, 4, 5}},
    };
    return pattern;
}

// Copies the scene settings alone. Rest positions, timers, source and `_left` start fresh, so a
// copy schedules its own intro when first active.
IntroStrings::IntroStrings(const IntroStrings& other)
    : platform::Component(other),
      startCanvasGroup(other.startCanvasGroup),
      strings(other.strings),
      strings2(other.strings2),
      delay(other.delay),
      fade(other.fade) {}

IntroStrings::~IntroStrings() {
    // The shakes and the fade point at the strings and the source.
    for (int i = 0; i < STRINGS; ++i) {
        platform::TweenManager::KillTarget(strings[i]);
        platform::TweenManager::KillTarget(strings2[i]);
    }
    platform::TweenManager::KillTarget(_source);
}

void IntroStrings::OnFirstActive() {
    _source = gameObject().GetComponent<platform::AudioSource>();
    for (int i = 0; i < STRINGS; ++i) {
        if (strings[i]) _rest[i] = strings[i]->AnchoredPosition();
        if (strings2[i]) _rest2[i] = strings2[i]->AnchoredPosition();
    }
    // A delay of 250 gives 0.25 s, so the entry at 1300 fires after 1.55 s; a zero or negative
    // delay adds nothing.
    const double start = delay > 0.0f ? delay / 1000.0 : 0.0;
    for (const Entry& entry : Pattern()) {
        const int ms = entry.ms;
        // Captures the time and looks its entry up again on firing. This relies on each `ms`
        // occurring once: two entries sharing a time would each set off both.
        _pending.Add(platform::MainThread::After(start + ms / 1000.0, [this, ms] {
            for (const Entry& e : Pattern()) {
                if (e.ms != ms) continue;
                for (int i : e.strings) {
                    Vibrate(strings[i], _rest[i]);
                    Vibrate(strings2[i], _rest2[i]);
                }
            }
        }));
    }
    _sound = platform::MainThread::After(start, [this] { StartSound(); });
    if (startCanvasGroup) {
        platform::GameObject& screen = startCanvasGroup->gameObject();
        auto* trigger = screen.GetComponent<ActivationTrigger>();
        if (!trigger) trigger = screen.AddComponent<ActivationTrigger>();
        _leave = trigger->changes.Subscribe([this](ActivationTrigger::Change change) {
            if (change == ActivationTrigger::Change::Deactivated) StartScreenLeft();
        });
    }
}

// Nothing schedules these again, so re-enabling the component does not resume the pattern.
void IntroStrings::OnDeactivate() {
    _pending.DisposeAll();
}

void IntroStrings::Vibrate(platform::RectTransform* string, platform::Vec2 rest) {
    if (!string) return;
    platform::Tween::ShakePosition(
        [rest] {
            // The fixed rest position, not the current one: string 3 is struck at 0 and again at
            // 1300 ms, when its first 2 s shake has 700 ms left.
            return platform::Vec3{rest.x, rest.y, 0.0f};
        },
        [string](platform::Vec3 p) {
            string->SetAnchoredPosition({p.x, p.y});
        },
        SHAKE_SECONDS, SHAKE_STRENGTH, SHAKE_VIBRATO, SHAKE_RANDOMNESS,
        /*snapping=*/false, /*fadeOut=*/true)
        ->SetEase(platform::Ease::OutQuart)
        ->SetTarget(string);
}

void IntroStrings::StartSound() {
    // Left before the sound was due: it would play out over the next screen.
    if (_left) return;
    if (_source) _source->Play();
}

void IntroStrings::StartScreenLeft() {
    if (_left) return;
    _left = true;
    _leave.Dispose();
    if (_source && _source->isPlaying()) util::Extensions::Fade(*_source, nullptr, fade);
}

}  // namespace ui
