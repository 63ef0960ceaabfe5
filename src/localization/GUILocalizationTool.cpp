/*
 * Looks up each listed key in the shared dictionary and writes the result into the label paired
 * with it. A null label is skipped after its lookup.
 */
#include "localization/GUILocalizationTool.h"

#include "localization/DTextSource.h"
#include "platform/scene/CloneMap.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

namespace localization {

void LocalizedText::Localize() {
    // The lookup comes first: a missing key is logged even without a label.
    const std::string value = DLocalizationManager::Instance()->GetLocalText(key);
    if (text != nullptr) text->text = value;
}

void LocalizedTextMP::Localize() {
    const std::string value = DLocalizationManager::Instance()->GetLocalText(key);
    if (text != nullptr) text->text = value;
}

void GUILocalizationTool::Localize() {
    for (LocalizedText& item : localizedTexts) item.Localize();
    for (LocalizedTextMP& item : localizedTextMPs) item.Localize();
}

// A copied list still holds the label pointers of the source object, so each is passed through the
// clone map; the keys stay as they are.
void GUILocalizationTool::OnCloned(const platform::CloneMap& map) {
    for (LocalizedText& item : localizedTexts) item.text = map.Map(item.text);
    for (LocalizedTextMP& item : localizedTextMPs) item.text = map.Map(item.text);
}

}  // namespace localization
