// Writes a dictionary text into the label on its own object when first
// active: the text of the key `code`, or, with substitutes, `code` as a
// template whose placeholders each substitute replaces with a looked-up text.
// The texts come from `textSource`, or from the shared dictionary
// (DLocalizationManager::Instance()) when it is not set. A rich-text label
// wins over a plain one; an object without a label is left alone.
// main thread
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace platform {
class RichText;
class Text;
}  // namespace platform

namespace localization {

class DTextSource;

// One placeholder of a template and the key of its replacement.
struct Substitute {
    std::string code;    // the placeholder text
    std::string result;  // the key of the text that replaces it

    // `input` with every `code` replaced by the text of `result` (from
    // `textSource`, or the shared dictionary); unchanged when `code` is
    // empty or blank.
    std::string Apply(DTextSource* textSource, const std::string& input) const;
};

class DLocalizeMe : public platform::Component {
  public:
    DTextSource* textSource = nullptr;
    std::string code;
    std::vector<Substitute> substitutes;

    // Which label the object carries, found on the first SetLocalizedText.
    bool testedForTextComponent = false;
    bool hasTextComponent = false;
    bool isTextPro = false;
    platform::Text* localizedText = nullptr;
    platform::RichText* localizedTextPro = nullptr;

    void Init();
    void SetLocalizedText(const std::string& text);

  protected:
    void OnFirstActive() override { Init(); }
    void OnCloned(const platform::CloneMap& map) override;
};

}  // namespace localization
