// An optional tempo read-out: shows the loaded song's tempo (beats per
// minute) in `text`, when a song loads and whenever `slider` moves; each load
// puts `slider` back to 0. main thread
#pragma once

#include "platform/rx/SubscriptionBag.h"
#include "platform/scene/Component.h"

namespace platform {
class Slider;
class Text;
}  // namespace platform

namespace ui {

class MIDIDev : public platform::Component {
  public:
    platform::Slider* slider = nullptr;
    platform::Text* text = nullptr;

  protected:
    void OnFirstActive() override;

  private:
    // The loaded song's tempo into `text`; nothing without a song player.
    void ShowBpm();

    platform::SubscriptionBag _subscriptions;
};

}  // namespace ui
