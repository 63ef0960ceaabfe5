// Sharing the recording from the desktop. The share button (ShareButton) is
// shown only while a recording is ready (Recorder state ShareReady); it opens
// a small chooser of the game's own, a popup faded by the popup fader:
//
//   OpenFolder   the desktop's file manager on the recordings' folder
//                (`xdg-open FOLDER`)
//   CopyPath     the MP3's path on the clipboard, and a toast saying so
//   SendByMail   a new mail with the share text and the MP3 attached
//                (`xdg-email --utf8 --body TEXT --attach FILE`); offered only
//                where the program exists
//
// Every program is started without a shell (platform::StartProgram) with
// absolute paths; one that cannot be started shows the toast "share_failed".
// Each choice closes the chooser. The MP3 stays where the recorder left it.
//
// In a browser page the share button hands the MP3 to the browser's share
// sheet instead (a download where there is none), with the share text.
//
// One Share component lives in the game scene (Instance). main thread
#pragma once

#include <filesystem>
#include <string>

#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"

namespace platform {
class CanvasGroup;
class GameObject;
}  // namespace platform

namespace ui {
class PopupManager;
}

namespace recording {

class Share : public platform::Component {
  public:
    static constexpr const char* DEFAULT_FOLDER_OPENER = "xdg-open";
    static constexpr const char* DEFAULT_MAILER = "xdg-email";

    // Appended to every share text (scene settings).
    std::string hashtag;
    std::string url;
    // The message in English and in Russian (scene settings).
    std::string en;
    std::string ru;
    // The chooser, the fader that shows it, and its mail option.
    platform::CanvasGroup* chooser = nullptr;
    ui::PopupManager* popupManager = nullptr;
    platform::GameObject* mailOption = nullptr;

    // The live component; null before its creation and after it is destroyed.
    static inline Share* Instance = nullptr;

    // The message for the system language (ru on a Russian system, en
    // otherwise), a blank, hashtag, a blank, url; "" without a live Share.
    static std::string text();
    // The recording's MP3, absolute.
    static std::filesystem::path path();

    // The share button's action: opens the chooser (the mail option only
    // where the mail program exists).
    static void OnShareTextWithAudio();
    // Shares a text alone: onto the clipboard, with the toast of a copy.
    static void OnShareSimpleText(const std::string& text);

    // The chooser's three choices.
    static void OpenFolder();
    static void CopyPath();
    static void SendByMail();

    // The programs started (found on PATH); an empty name restores the
    // default.
    static void SetFolderOpener(std::string program);
    static void SetMailer(std::string program);
    static void ResetRunState();

    // Also when the scene frees the object without its hooks.
    ~Share() override;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    static void CloseChooser();
};

// On the share button's object: active exactly while the recorder's state is
// ShareReady, from its first activation.
class ShareButton : public platform::Component {
  public:
    // The button's action: Share::OnShareTextWithAudio().
    void ShareThis();

  protected:
    void OnFirstActive() override;
    void OnDestroy() override;

  private:
    platform::SubscriptionBag _subscriptions;
};

}  // namespace recording
