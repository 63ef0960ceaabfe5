/*
 * Shows the recorder's state through two components: a press goes to the recorder, and the state
 * it sets comes back through subscriptions that choose picture and visibility. These last until
 * OnDestroy, so an object hidden by one state can return with a later one.
 */
#include "recording/RecordButton.h"

#include <cmath>
#include <numbers>

#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "recording/Recorder.h"

namespace recording {

using State = Recorder::State;

void RecordButton::Record() {
    Recorder::RecButton();
}

void RecordButton::Show(const std::shared_ptr<platform::Sprite>& sprite) {
    if (image) image->sprite = sprite;
}

void RecordButton::OnFirstActive() {
    _subscriptions.Add(Recorder::state.Subscribe([this](State s) {
        // Ended on every change, or the old timer would go on swapping pictures outside Rec.
        _blink.Dispose();
        Show(idle);
        // With flashTime 0 or less, Rec shows a steady `idle`.
        if (s == State::Rec && flashTime > 0) {
            _blink = platform::MainThread::Every(
                flashTime, [this] { Show(image && image->sprite == idle ? record : idle); }, true);
        }
        gameObject().SetActive(s != State::Convert);
    }));
}

void RecordButton::OnDestroy() {
    _blink.Dispose();
    _subscriptions.DisposeAll();
}

void ProgressBar::OnCreate() {
    _subscriptions.Add(Recorder::state.Subscribe(
        [this](State s) { gameObject().SetActive(s == State::Convert); }));
}

void ProgressBar::OnFrame() {
    const double t = platform::Time::time;
    for (std::size_t i = 0; i < circles.size(); ++i) {
        // An empty slot still counts in i, so later circles keep their phase.
        if (!circles[i]) continue;
        // With pi = 4 and t = 0, circle 0 has phase 0 and scale 0.5, circle 2 phase π/2 and scale
        // 1.
        const double phase =
            t * 2 * std::numbers::pi * k + (std::numbers::pi / pi) * static_cast<double>(i);
        const auto scale = static_cast<float>((std::sin(phase) + 1) / 2);
        circles[i]->SetLocalScale({scale, scale, scale});
    }
}

void ProgressBar::OnDestroy() {
    _subscriptions.DisposeAll();
}

}  // namespace recording
