// The game scene (build index 1), laid out in code: the hub and the voice
// mixer with the four sample banks, the three screens (menu, choose, game)
// on the screens' canvas, the effects panel and the confirm popup on the
// popups' canvas above it (faded by the popup fader, over a blurred screen),
// the toast above both, and the ad manager. Every scene value lives here and
// in the screen files (MenuScreen.cpp, ChooseScreen.cpp, GameScreen.cpp,
// EffectsPopup.cpp); docs/scene.md lists the object names scripts rely on.
//
// The layout is in reference units of the 1280 × 720 canvas. The strip
// y 660–720 belongs to the ads banner, which the ads SDK draws itself over
// everything: nothing that takes touches lies under it.
//
// main thread
#pragma once

#include <array>
#include <string>

#include "platform/scene/Scene.h"

namespace scenes {

// The settings of the scene that a build may change (tests use fresh ones).
struct GameSceneSettings {
    // Ad-unit ids and the test devices of every ad request. Fake: the local
    // ads SDK serves every id.
    std::string bannerId = "fretline-banner-1";
    std::string interstitialId = "fretline-interstitial-1";
    std::string rewardedId = "fretline-rewarded-1";
    std::array<std::string, 6> testDevices = {
        "00000000000000000000000000000001", "00000000000000000000000000000002",
        "00000000000000000000000000000003", "00000000000000000000000000000004",
        "00000000000000000000000000000005", "00000000000000000000000000000006",
    };
    // The two web pages (assets) the menu opens in the browser, as file://
    // URLs of the files the assets resolve to.
    std::string moreGamesPage = "web/more-games.html";
    std::string policyPage = "web/privacy-policy.html";
    // Decode an instrument's clips when it is first chosen (SampleLoader);
    // without it no clip is decoded and the strings stay silent (layout
    // tests).
    bool loadSamples = true;
};

// Fills `scene` with the game scene.
void BuildGameScene(platform::Scene& scene, const GameSceneSettings& settings);

// The file:// URL of an asset (a web page), percent-encoded, or "" (logged)
// when it is missing.
std::string AssetUrl(const std::string& asset);

}  // namespace scenes
