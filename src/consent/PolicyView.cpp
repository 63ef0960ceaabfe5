/*
 * Fills one of two window layouts with style, texts and the accept action, and shows it; a
 * separate per-frame step fades the canvas in. Init chooses the layout first, since the later
 * steps write to the parts of that window, and activates it last, so it appears complete. Texts
 * pass through TextOf, which swaps an empty one for English, and Body joins two of them with the
 * link markup. A tap on OK goes back to the owner through OnUserAcceptsPolicy.
 */
#include "consent/PolicyView.h"

#include <algorithm>

#include "localization/DTextSource.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"

namespace consent {

using Language = platform::Application::Language;

const std::map<std::string, std::string> PolicyView::FALLBACK_TEXTS = {
    {HEADER_KEY, "Your privacy"},
    {MAIN_KEY, "Before you play, please read and accept our"},
    {POLICY_KEY, "Privacy Policy"},
    {OK_KEY, "OK"},
};

void PolicyWindow::SetStyle(const PolicyViewStyle& style) {
    if (windowImage != nullptr) windowImage->sprite = style.windowImageSprite;
    if (headerText != nullptr) headerText->color = style.headerTextColor;
    if (mainText != nullptr) mainText->color = style.mainTextColor;
    if (okText != nullptr) okText->color = style.okTextColor;
    if (okButton != nullptr) {
        if (auto* image = okButton->gameObject().GetComponentInChildren<platform::Image>(true))
            image->sprite = style.okButtonSprite;
    }
}

void PolicyWindow::OnCloned(const platform::CloneMap& map) {
    windowImage = map.Map(windowImage);
    headerText = map.Map(headerText);
    mainText = map.Map(mainText);
    okButton = map.Map(okButton);
    okText = map.Map(okText);
}

PolicyView::PolicyView()
    : _SystemLanguagesToCodes{{Language::English, "EN"},    {Language::Russian, "RU"},
                              {Language::Japanese, "JP"},   {Language::German, "DE"},
                              {Language::Portuguese, "PT"}, {Language::Korean, "KO"}} {}

std::string PolicyView::Body(const std::string& language, const std::string& mainText,
                             const std::string& policyText, const std::string& url) {
    const std::string link =
        "<link=" + url + "><" + LINK_COLOR + ">" + policyText + "</color></link>";
    // Codes are compared exactly, in upper case as the constructor's table spells them; anything
    // else takes the text-first order below.
    if (language == "KO") return link + " " + mainText;
    if (language == "JP") return link + mainText;
    return mainText + " " + link;
}

std::string PolicyView::TextOf(localization::DTextSource* source, const char* key) {
    std::string text = source != nullptr ? source->GetLocalText(key) : std::string();
    // An empty text would leave a blank window or a button without a caption.
    return text.empty() ? FALLBACK_TEXTS.at(key) : text;
}

void PolicyView::Init(PolicyViewOrientation orientation, const PolicyViewStyle& viewStyle,
                      const std::string& urlLink, localization::DTextSource* textSource) {
    if (orientation == PolicyViewOrientation::Landscape) {
        window = windowLandscape;
    } else if (orientation == PolicyViewOrientation::Portrait) {
        window = windowPortrait;
    }
    // Null when the chosen layout is not set. Nothing is wired then, and no window is shown.
    if (window == nullptr) return;
    window->SetStyle(viewStyle);

    const auto code = _SystemLanguagesToCodes.find(platform::Application::SystemLanguage());
    // The end() test comes first and short-circuits, so code->second is read for a found entry
    // alone.
    language = code == _SystemLanguagesToCodes.end() || code->second.empty() ? DEFAULT_LANGUAGE_CODE
                                                                             : code->second;

    if (window->headerText != nullptr) window->headerText->text = TextOf(textSource, HEADER_KEY);
    if (window->mainText != nullptr) {
        window->mainText->text =
            Body(language, TextOf(textSource, MAIN_KEY), TextOf(textSource, POLICY_KEY), urlLink);
    }
    if (window->okText != nullptr) window->okText->text = TextOf(textSource, OK_KEY);
    if (window->okButton != nullptr) {
        // Init may run again on the same window; without this, one tap would call
        // OnUserAcceptsPolicy once for each Init.
        window->okButton->onClick.RemoveAllListeners();
        window->okButton->onClick.AddListener([this] {
            if (OnUserAcceptsPolicy) OnUserAcceptsPolicy();
        });
    }
    window->gameObject().SetActive(true);
}

void PolicyView::OnFrame() {
    if (transitionCanvas == nullptr || transitionCanvas->alpha >= 1.0f) return;
    // With a duration of 0.5 s and a frame of 0.02 s the step is 0.04, so a fade from 0 takes
    // about 25 frames. A zero or negative duration gives a step of 1, which ends the fade in one
    // frame and avoids the division.
    const float step =
        transitionsDuration > 0.0f ? platform::Time::deltaTime / transitionsDuration : 1.0f;
    transitionCanvas->alpha = std::clamp(transitionCanvas->alpha + step, 0.0f, 1.0f);
}

void PolicyView::OnCloned(const platform::CloneMap& map) {
    windowLandscape = map.Map(windowLandscape);
    windowPortrait = map.Map(windowPortrait);
    // The chosen window is mapped like the two layouts, so a copy made after Init refers to its
    // own window.
    window = map.Map(window);
    transitionCanvas = map.Map(transitionCanvas);
}

}  // namespace consent
