/*
 * Finds the label on its own object at click time and hit-tests the pointer's position; without a
 * label or a link there, nothing opens.
 */
#include "consent/LinkOpener.h"

#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RichText.h"

namespace consent {

void LinkOpener::OnPointerClick(platform::PointerEventData& data) {
    auto* label = gameObject().GetComponent<platform::RichText>();
    if (label == nullptr) return;
    if (const auto link = label->FindLink(data.position)) platform::Application::OpenURL(*link);
}

}  // namespace consent
