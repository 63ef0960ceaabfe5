// The game scene's roots, in hierarchy order (the order of their creation
// hooks):
//
//   EventSystem      the pointer input
//   UI               the screen controller, with the click sound (Ui group)
//   PopupManager     the popup fader (fades of 0.2 s)
//   MIDIPlayer       the voice mixer, rendering into the main mixer
//   GameManager      the hub, with the four sample banks below it
//                    (GameManager/Acoustic|Bass|Electro|Rock), the loader
//                    that decodes a bank's clips when it is first chosen
//   AdManager        the ad manager with the scene's ad-unit and test ids
//   Canvas           the screens (sortOrder 0): Menu, Choose, Game
//   Recorder         the recorder, tapping the main mixer's final mix, and
//                    the sharing component (SharePopup.cpp)
//   Popups           the popups (sortOrder 10): the effects panel, the
//                    track list, the share chooser and the confirm popup
//                    above them, with FX, PitchCorrector, Tracklist and the
//                    Blur
//   Overlay          the toast (sortOrder 20), above the popups
//
// The ads SDK puts its own canvas ("Ads") above all of these.
#include "scenes/GameScene.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdManager.h"
#include "audio/MIDIPlayer.h"
#include "audio/Sound.h"
#include "catalog/RxPopup.h"
#include "game/GameManager.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "scenes/HouseAdsContent.h"
#include "scenes/SceneBuild.h"
#include "scenes/SceneComponents.h"
#include "scenes/ScreenParts.h"
#include "ui/Blur.h"
#include "ui/PopupManager.h"
#include "ui/Toast.h"
#include "ui/UI.h"

namespace scenes {

namespace {

using namespace platform;
using GM = Guitar::GameManager;

constexpr int SCREENS_SORT_ORDER = 0;
constexpr int POPUPS_SORT_ORDER = 10;
constexpr int OVERLAY_SORT_ORDER = 20;

constexpr const char* CLICK_SOUND = "sounds/click.ogg";

struct Bank {
    const char* name;
    const char* folder;
    GM::Guitar guitar;
    int low;
    int high;
};

// The notes recorded for each instrument (assets/samples/<folder>/<note>).
constexpr Bank BANKS[] = {
    {"Acoustic", "acoustic", GM::Guitar::Acoustic, 40, 88},
    {"Bass", "bass", GM::Guitar::Bass, 28, 67},
    {"Electro", "electro", GM::Guitar::Electro, 40, 88},
    {"Rock", "rock", GM::Guitar::Rock, 40, 88},
};

GameObject* CanvasRoot(Scene& scene, const char* name, int sortOrder) {
    GameObject* root = scene.CreateObject(name);
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortOrder = sortOrder;
    return root;
}

// The toast: centred above the strings, 600 wide; it never takes touches.
void BuildToast(Scene& scene, GameObject* overlay) {
    GameObject* object = Place(scene, "Toast", overlay, 340, 116, 600, 80);
    auto* group = object->AddComponent<CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
    AddImage(object, "images/ui/toast", {28, 28, 28, 28})->raycastTarget = false;
    GameObject* text = Fill(scene, "Text", object, 20);
    auto* toast = object->AddComponent<ui::Toast>();
    toast->cg = group;
    toast->txt = AddText(text, "", {.size = 22});
}

std::vector<Midi::Sound*> BuildBanks(Scene& scene, GameObject* hub) {
    std::vector<Midi::Sound*> banks;
    for (const Bank& bank : BANKS) {
        GameObject* object = scene.CreateObject(bank.name, hub);
        const std::string base = std::string("images/backgrounds/") + bank.folder;
        banks.push_back(object->AddComponent<Midi::Sound>(
            bank.guitar,
            Midi::Sound::ClipsFromAssets(std::string("samples/") + bank.folder, bank.low,
                                         bank.high),
            Picture(base + "-casual"), Picture(base + "-xmas")));
    }
    return banks;
}

}  // namespace

std::string AssetUrl(const std::string& asset) {
    const auto file = Resources::Find(asset);
    if (!file) {
        Log::Warning("game scene: the page '" + asset + "' is missing from the assets");
        return {};
    }
    // Every byte but the unreserved ones and '/' percent-encoded, so a folder
    // with blanks or non-ASCII letters still gives a valid URL.
    std::string url = "file://";
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (const unsigned char c : std::filesystem::absolute(*file).lexically_normal().string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += HEX[c >> 4];
            url += HEX[c & 0x0f];
        }
    }
    return url;
}

void BuildGameScene(Scene& scene, const GameSceneSettings& settings) {
    PictureCache pictures;

    scene.CreateObject("EventSystem")->AddComponent<EventSystem>();

    GameObject* uiObject = scene.CreateObject("UI");
    auto* ui = uiObject->AddComponent<ui::UI>();
    ui->urlMoreGames = AssetUrl(settings.moreGamesPage);
    ui->urlPolicy = AssetUrl(settings.policyPage);
    auto* click = uiObject->AddComponent<AudioSource>();
    click->SetOutputGroup(AudioGroup::Ui);
    // Without its clip (logged by the clip) the buttons click silently.
    auto clip = AudioClip::FromAsset(CLICK_SOUND);
    if (clip->Load()) {
        click->SetClip(std::move(clip));
        ui->clickSnd = click;
    }

    auto* popupManager = scene.CreateObject("PopupManager")->AddComponent<ui::PopupManager>();
    popupManager->fade = ui::PopupManager::DEFAULT_FADE;

    scene.CreateObject("MIDIPlayer")->AddComponent<Midi::MIDIPlayer>();

    GameObject* hubObject = scene.CreateObject("GameManager");
    auto* hub = hubObject->AddComponent<GM>();
    hub->ui = ui;
    hub->soundList = BuildBanks(scene, hubObject);
    if (settings.loadSamples) hubObject->AddComponent<SampleLoader>()->banks = hub->soundList;

    auto* adManager = scene.CreateObject("AdManager")->AddComponent<::ads::AdManager>();
    adManager->bannerIdAndroid = settings.bannerId;
    adManager->interIdAndroid = settings.interstitialId;
    adManager->rewardIdAndroid = settings.rewardedId;
    adManager->testDevices = settings.testDevices;
    RegisterHouseAds();

    GameParts parts{scene};
    parts.ui = ui;
    parts.popupManager = popupManager;
    parts.screens = CanvasRoot(scene, "Canvas", SCREENS_SORT_ORDER);
    parts.popups = CanvasRoot(scene, "Popups", POPUPS_SORT_ORDER);
    parts.overlay = CanvasRoot(scene, "Overlay", OVERLAY_SORT_ORDER);

    // The popups first: the game screen's effects button opens one.
    BuildEffectsPopup(parts);
    BuildTracklistPopup(parts);
    BuildSharePopup(parts);
    BuildConfirmPopup(parts);
    BuildSettingsPopup(parts);
    auto* blur = parts.popups->AddComponent<ui::Blur>();
    blur->popups = {&parts.effects->gameObject(), &parts.tracklist->gameObject(),
                    &parts.share->gameObject(), &parts.confirm->gameObject(),
                    &parts.settings->gameObject()};
    blur->popupCanvas = parts.popups->GetComponent<Canvas>();
    BuildMenu(parts);
    BuildChoose(parts);
    BuildGameScreen(parts);
    BuildToast(scene, parts.overlay);

    hub->background = parts.background;
    hub->rxPopup = parts.confirm;
}

}  // namespace scenes
