// Fills lists of labels with the shared dictionary's texts
// (DLocalizationManager::Instance()) when first active, and on every
// Localize(): the plain labels first, then the rich-text ones, each in list
// order. main thread
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace platform {
class RichText;
class Text;
}  // namespace platform

namespace localization {

// A label and the key of its text.
struct Localized {
    std::string key;

    Localized() = default;
    explicit Localized(std::string k) : key(std::move(k)) {}
    virtual ~Localized() = default;
    Localized(const Localized&) = default;
    Localized& operator=(const Localized&) = default;

    virtual void Localize() = 0;
};

struct LocalizedText : Localized {
    platform::Text* text = nullptr;

    LocalizedText(std::string k, platform::Text* label) : Localized(std::move(k)), text(label) {}
    void Localize() override;
};

struct LocalizedTextMP : Localized {
    platform::RichText* text = nullptr;

    LocalizedTextMP(std::string k, platform::RichText* label)
        : Localized(std::move(k)), text(label) {}
    void Localize() override;
};

class GUILocalizationTool : public platform::Component {
  public:
    std::vector<LocalizedText> localizedTexts;
    std::vector<LocalizedTextMP> localizedTextMPs;

    void Localize();

  protected:
    void OnFirstActive() override { Localize(); }
    void OnCloned(const platform::CloneMap& map) override;
};

}  // namespace localization
