/*
 * Replaces the label's text at creation only, so a later change of `ru` does not reach the label.
 */
#include "localization/LocalizeText.h"

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

namespace localization {

void LocalizeText::OnCreate() {
    if (platform::Application::SystemLanguage() != platform::Application::Language::Russian) return;
    auto* label = gameObject().GetComponent<platform::Text>();
    // A missing label costs one warning with the object's path.
    if (label == nullptr) {
        platform::Log::Warning("LocalizeText: на объекте '" + gameObject().Path() +
                               "' нет текстовой метки");
        return;
    }
    label->text = ru;
}

}  // namespace localization
