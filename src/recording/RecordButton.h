// The record button and the conversion's indicator, following the
// recorder's state. main thread
//
// RecordButton (on the button's object), from its first activation: in Rec
// the image alternates between `record` and `idle` every `flashTime` seconds
// of unscaled time, the first change one period after entering Rec; in every
// other state it shows `idle`. The object is active in every state but
// Convert.
//
// ProgressBar (on the indicator's object), from its creation: the object is
// active only in Convert. Each frame while active, circle i is scaled to
// (sin(t · 2π · k + (π / pi) · i) + 1) / 2 on all three axes, t the game time
// in seconds: the circles pulse between 0 and 1, each a phase step behind the
// one before.
#pragma once

#include <memory>
#include <vector>

#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"

namespace platform {
class Image;
class RectTransform;
class Sprite;
}  // namespace platform

namespace recording {

class RecordButton : public platform::Component {
  public:
    std::shared_ptr<platform::Sprite> idle;
    std::shared_ptr<platform::Sprite> record;
    platform::Image* image = nullptr;
    float flashTime = 0.5f;

    // The button's action: Recorder::RecButton().
    void Record();

  protected:
    void OnFirstActive() override;
    void OnDestroy() override;

  private:
    void Show(const std::shared_ptr<platform::Sprite>& sprite);

    platform::SubscriptionBag _subscriptions;
    platform::Subscription _blink;
};

class ProgressBar : public platform::Component {
  public:
    std::vector<platform::RectTransform*> circles;
    float pi = 4.0f;
    float k = 1.0f;

  protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    platform::SubscriptionBag _subscriptions;
};

}  // namespace recording
