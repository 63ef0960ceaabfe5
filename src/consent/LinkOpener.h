// On the object of a rich-text label: a click on a link's text asks the
// platform to open the link's id (a URL) through Application::OpenURL, which
// starts the launcher without a shell and only for web and file URLs. A
// click beside every link does nothing. main thread
#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"

namespace consent {

class LinkOpener : public platform::Component, public platform::IPointerClickHandler {
  public:
    LinkOpener() = default;
    LinkOpener(const LinkOpener&) = default;

    void OnPointerClick(platform::PointerEventData& data) override;
};

}  // namespace consent
