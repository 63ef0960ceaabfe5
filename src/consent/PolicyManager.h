// The privacy gate's controller, in the gate scene (build index 0).
//
//   at creation      the policy accepted on an earlier run: the next scene
//                    (build index + 1) loads at the end of this frame
//   first active     picks the style and shows the window (PolicyView::Init),
//                    OK wired to AcceptPolicy
//   each frame       the back key released in this frame quits
//
// The acceptance is the int PREFS_KEY in the key-value store: 1 accepted,
// absent or any other value not accepted. The store commits a write to disk
// before SetInt returns, so the acceptance outlives a kill right after OK.
// main thread
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "consent/PolicyView.h"
#include "platform/scene/Component.h"

namespace localization {
class DTextSource;
}

namespace consent {

class PolicyManager : public platform::Component {
  public:
    static constexpr const char* PREFS_KEY = "PrivacyPolicyAccepted";

    localization::DTextSource* textSource = nullptr;
    PolicyView* view = nullptr;
    PolicyViewOrientation viewOrientation = PolicyViewOrientation::Landscape;
    // The privacy-policy page.
    std::string urlLink;
    PolicyTypeStyleEnum typeStyle = PolicyTypeStyleEnum::Dark;
    // The first is the fallback when none is of typeStyle.
    std::vector<PolicyViewStyle> styles;
    // The cached acceptance; empty until first read.
    std::optional<bool> m_isPolicyAccepted;

    bool IsPolicyAccepted();
    void SetIsPolicyAccepted(bool accepted);
    // Loads the scene after the active one when the policy is accepted.
    void TryLoadNextScene();
    // OK: stores the acceptance, then TryLoadNextScene().
    void AcceptPolicy();
    void QuitApplication();

  protected:
    void OnCreate() override { TryLoadNextScene(); }
    void OnFirstActive() override;
    void OnFrame() override;
    void OnCloned(const platform::CloneMap& map) override;
};

}  // namespace consent
