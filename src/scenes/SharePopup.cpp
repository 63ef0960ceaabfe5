// The share chooser on the popups' canvas: what the share button offers for
// the recording on the desktop. It comes and goes through the popup fader,
// over the blurred screens.
//
//   Recorder                        the recorder (Recorder), with the sharing
//                                   component (Share)
//   Popups/Share                    the chooser (Share.chooser), y 0–660
//   Popups/Share/Dimmer             the shade over the game; a tap closes it
//   Popups/Share/Panel              the panel                  x 390–890, y 150–550
//   Popups/Share/Panel/Close        closes the chooser         64 × 64
//   Popups/Share/Panel/OpenFolder   the recordings' folder in the file manager
//   Popups/Share/Panel/CopyPath     the MP3's path onto the clipboard
//   Popups/Share/Panel/SendByMail   a mail with the MP3 attached (only where
//                                   the mail program exists)
#include "localization/LocalizeText.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "recording/Recorder.h"
#include "recording/Share.h"
#include "scenes/SceneBuild.h"
#include "scenes/ScreenParts.h"

namespace scenes {

namespace {

using namespace platform;

constexpr float PANEL_X = 390, PANEL_Y = 150, PANEL_W = 500, PANEL_H = 400;
constexpr float OPTION_W = 380, OPTION_H = 72, OPTION_Y = 110, OPTION_STEP = 88;

struct Option {
    const char* name;
    const char* label;
    const char* labelRu;
    void (*action)();
};

constexpr Option OPTIONS[] = {
    {"OpenFolder", "Open the folder", "Открыть папку", recording::Share::OpenFolder},
    {"CopyPath", "Copy the path", "Скопировать путь", recording::Share::CopyPath},
    {"SendByMail", "Send by mail", "Отправить по почте", recording::Share::SendByMail},
};

}  // namespace

void BuildSharePopup(GameParts& parts) {
    Scene& scene = parts.scene;

    GameObject* chooser = Place(scene, "Share", parts.popups, 0, 0, 1280, BANNER_TOP);
    auto* group = chooser->AddComponent<CanvasGroup>();
    parts.share = group;

    GameObject* panel =
        ClosablePanel(parts, group, {PANEL_X, PANEL_Y, PANEL_W, PANEL_H}, "SHARE", "ПОДЕЛИТЬСЯ");

    GameObject* mail = nullptr;
    float y = OPTION_Y;
    for (const Option& option : OPTIONS) {
        GameObject* button =
            Place(scene, option.name, panel, (PANEL_W - OPTION_W) / 2, y, OPTION_W, OPTION_H);
        AddButton(button, AddImage(button, "images/ui/button-dark", {24, 24, 24, 24}),
                  option.action);
        Text* label = AddLabel(button, option.label, {.size = 28, .bold = true});
        label->gameObject().AddComponent<localization::LocalizeText>()->ru = option.labelRu;
        if (option.action == recording::Share::SendByMail) mail = button;
        y += OPTION_STEP;
    }

    // The recorder and the sharing component, on a root of their own: the
    // recorder's frame step runs in every screen.
    GameObject* root = scene.CreateObject("Recorder");
    auto* recorder = root->AddComponent<recording::Recorder>();
    recorder->fileName = "recording";
    auto* share = root->AddComponent<recording::Share>();
    share->en = "Listen to what I played on my guitar in Fretline!";
    share->ru = "Послушай, что я сыграл на гитаре в Fretline!";
    share->hashtag = "#fretline";
    share->url = "https://fretline.example/";
    share->chooser = group;
    share->popupManager = parts.popupManager;
    share->mailOption = mail;

    chooser->SetActive(false);
}

}  // namespace scenes
