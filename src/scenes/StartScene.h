// The start scene (build index 0): the privacy gate. A first run shows the
// policy window (header, a body with the link to the policy page, OK); OK
// stores the acceptance and loads the game scene. When the policy was
// accepted on an earlier run the gate loads the game scene at the end of its
// first frame, before anything is drawn, and only its first two objects are
// built. The back key quits.
//
//   EventSystem                     the pointer input
//   PolicyManager                   consent::PolicyManager, with the gate's
//                                   dictionary (DTextSource, resource
//                                   "PrivacyPolicy")
//   Canvas                          the gate's canvas: PolicyView, and the
//                                   CanvasGroup it fades in over 0.3 s
//   Canvas/Backdrop                 the dark stage behind the window
//   Canvas/Landscape                the landscape window (PolicyWindow)
//                                   x 290–990, y 150–570
//   Canvas/Landscape/Header         its header (rich text)
//   Canvas/Landscape/Body           the body with the link (rich text, LinkOpener)
//   Canvas/Landscape/OK             → PolicyManager.AcceptPolicy   240 × 80
//   Canvas/Landscape/OK/Label       its caption
//   Canvas/Portrait                 the portrait window, the same parts
//                                   x 400–880, y 40–680
//
// main thread
#pragma once

#include <string>

#include "platform/scene/Scene.h"

namespace scenes {

// The settings of the gate that a build may change.
struct StartSceneSettings {
    std::string dictionary = "PrivacyPolicy";
    // The privacy-policy page (an asset), opened as the file:// URL of the
    // file it resolves to, as the menu's policy button does.
    std::string policyPage = "web/privacy-policy.html";
    float fadeIn = 0.3f;
};

// Lays out the start scene.
void BuildStartScene(platform::Scene& scene, const StartSceneSettings& settings = {});

}  // namespace scenes
