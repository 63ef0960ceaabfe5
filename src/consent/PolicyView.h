// The privacy gate's window: a header, a body with a tappable link to the
// policy page, and OK. The texts come from a dictionary (DTextSource); a
// text the dictionary cannot give (a missing key, a missing or broken file)
// is the built-in English one (FALLBACK_TEXTS), so the window is never empty.
//
// The body joins the body text T, the link's text P and the page's URL U in
// the order of the system language (_SystemLanguagesToCodes; "EN" for every
// other language), with the link in rich-text markup:
//
//   language  body
//   KO        <link=U><#0099ff>P</color></link> T       link first, one space
//   JP        <link=U><#0099ff>P</color></link>T        link first, no space
//   others    T <link=U><#0099ff>P</color></link>       text first, one space
//
// This order follows the system language only; the texts follow the
// dictionary's own choice of language.
//
// main thread
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/app/Application.h"
#include "platform/math/Color.h"
#include "platform/scene/Component.h"

namespace platform {
class Button;
class CanvasGroup;
class Image;
class RichText;
class Sprite;
}  // namespace platform

namespace localization {
class DTextSource;
}

namespace consent {

enum class PolicyViewOrientation { Landscape = 0, Portrait = 1 };
enum class PolicyTypeStyleEnum { Dark = 0, Light = 1 };

// The look of a window (a style asset of the scene).
struct PolicyViewStyle {
    PolicyTypeStyleEnum typeStyle = PolicyTypeStyleEnum::Dark;
    std::shared_ptr<platform::Sprite> windowImageSprite;
    platform::Color headerTextColor;
    platform::Color mainTextColor;
    // Not applied: the body markup fixes the link's colour.
    platform::Color hypertextColor;
    std::shared_ptr<platform::Sprite> okButtonSprite;
    platform::Color okTextColor;
};

// One layout of the window; each part may be missing.
class PolicyWindow : public platform::Component {
  public:
    platform::Image* windowImage = nullptr;
    platform::RichText* headerText = nullptr;
    platform::RichText* mainText = nullptr;
    platform::Button* okButton = nullptr;
    platform::RichText* okText = nullptr;

    // Applies `style` to the parts there are; the OK sprite goes to the first
    // image on the button's object or below it, inactive ones included.
    void SetStyle(const PolicyViewStyle& style);

  protected:
    void OnCloned(const platform::CloneMap& map) override;
};

class PolicyView : public platform::Component {
  public:
    static constexpr const char* DEFAULT_LANGUAGE_CODE = "EN";
    static constexpr const char* LINK_COLOR = "#0099ff";

    // The dictionary keys of the window's texts and their built-in English.
    static constexpr const char* HEADER_KEY = "header_text";
    static constexpr const char* MAIN_KEY = "main_text";
    static constexpr const char* POLICY_KEY = "main_text_policy";
    static constexpr const char* OK_KEY = "button_ok";
    static const std::map<std::string, std::string> FALLBACK_TEXTS;

    // The system languages that decide the body's order.
    std::map<platform::Application::Language, std::string> _SystemLanguagesToCodes;
    // The code Init chose.
    std::string language;

    PolicyWindow* windowLandscape = nullptr;
    PolicyWindow* windowPortrait = nullptr;
    PolicyWindow* window = nullptr;
    // Called when OK is tapped.
    std::function<void()> OnUserAcceptsPolicy;
    // Fades from its alpha to 1 over transitionsDuration seconds.
    platform::CanvasGroup* transitionCanvas = nullptr;
    float transitionsDuration = 0.0f;

    PolicyView();
    PolicyView(const PolicyView&) = default;

    // Picks the layout, applies the style, fills the texts, wires OK and
    // shows the window. `textSource` may be null (built-in texts only).
    void Init(PolicyViewOrientation orientation, const PolicyViewStyle& viewStyle,
              const std::string& urlLink, localization::DTextSource* textSource);

    // The body for `language`.
    static std::string Body(const std::string& language, const std::string& mainText,
                            const std::string& policyText, const std::string& url);

  protected:
    void OnFrame() override;
    void OnCloned(const platform::CloneMap& map) override;

  private:
    static std::string TextOf(localization::DTextSource* source, const char* key);
};

}  // namespace consent
