/*
 * Fills an object's text label with localized text, either looked up directly by key or built from
 * a template by replacing markers with looked-up strings. Init produces the text and hands it to
 * SetLocalizedText, which finds the label on first use and remembers it until the component is
 * cloned.
 */
#include "localization/DLocalizeMe.h"

#include <algorithm>
#include <cctype>

#include "localization/DTextSource.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

namespace localization {

std::string Substitute::Apply(DTextSource* textSource, const std::string& input) const {
    // An empty code counts as blank too; it would match at every position without advancing, and
    // the loop below would never end.
    const bool blank =
        std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    if (blank) return input;
    DTextSource* source = textSource ? textSource : DLocalizationManager::Instance();
    const std::string replacement = source->GetLocalText(result);
    std::string output;
    std::size_t from = 0;
    // The search resumes behind each match in the input, so inserted text is not rescanned: code
    // "aa" in "aaa" gives the replacement followed by "a".
    for (std::size_t at = input.find(code); at != std::string::npos; at = input.find(code, from)) {
        output.append(input, from, at - from);
        output += replacement;
        from = at + code.size();
    }
    output.append(input, from);
    return output;
}

void DLocalizeMe::Init() {
    std::string text;
    if (!substitutes.empty()) {
        text = code;
        // Here code is the template itself, not a key; each substitute works on the previous one's
        // output, so order matters.
        for (const Substitute& substitute : substitutes) text = substitute.Apply(textSource, text);
    } else {
        DTextSource* source = textSource ? textSource : DLocalizationManager::Instance();
        text = source->GetLocalText(code);
    }
    SetLocalizedText(text);
}

void DLocalizeMe::SetLocalizedText(const std::string& text) {
    if (!testedForTextComponent) {
        testedForTextComponent = true;
        localizedTextPro = gameObject().GetComponent<platform::RichText>();
        // A rich-text label is a Text too: the plain one is the first Text
        // that is not rich.
        for (platform::Text* label : gameObject().GetComponents<platform::Text>()) {
            if (dynamic_cast<platform::RichText*>(label) == nullptr) {
                localizedText = label;
                break;
            }
        }
        isTextPro = localizedTextPro != nullptr;
        hasTextComponent = localizedText != nullptr;
    }
    // With both kinds of label present, only the rich one is written.
    if (localizedTextPro != nullptr) {
        localizedTextPro->text = text;
    } else if (localizedText != nullptr) {
        localizedText->text = text;
    }
}

void DLocalizeMe::OnCloned(const platform::CloneMap& map) {
    textSource = map.Map(textSource);
    // The copy finds the labels of its own object.
    testedForTextComponent = false;
    hasTextComponent = isTextPro = false;
    // The search assigns this only when it finds a plain label, so an old pointer would otherwise
    // survive it.
    localizedText = nullptr;
    localizedTextPro = nullptr;
}

}  // namespace localization
