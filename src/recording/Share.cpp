/*
 * Routes a finished recording's MP3 and share text to the browser's share sheet, or to a chooser
 * whose choices start a desktop program or fill the clipboard. Text and chooser come from the one
 * live component, while the program names are kept apart from it and outlast it. Each choice hides
 * the chooser first, then acts, and a failure ends in a toast. The button's visibility follows the
 * recorder's state.
 */
#include "recording/Share.h"

#include "localization/LanguageController.h"
#include "platform/app/Application.h"
#include "platform/app/Browser.h"
#include "platform/app/Launch.h"
#include "platform/scene/GameObject.h"
#include "recording/Recorder.h"
#include "ui/PopupManager.h"
#include "ui/Toast.h"

namespace recording {

namespace {

struct Programs {
    std::string folderOpener = Share::DEFAULT_FOLDER_OPENER;
    std::string mailer = Share::DEFAULT_MAILER;
};

Programs& P() {
    static Programs programs;
    return programs;
}

void Toast(const char* key) {
    ui::Toast::Show(localization::LanguageController::GetString(key));
}

void Start(const std::vector<std::string>& argv, const char* what) {
    if (!platform::StartProgram(argv, what)) Toast(localization::LanguageController::share_failed);
}

}  // namespace

std::string Share::text() {
    if (!Instance) return {};
    const bool russian =
        platform::Application::SystemLanguage() == platform::Application::Language::Russian;
    // The blanks are added even around empty settings: "Hi", "" and "u" give "Hi", two blanks,
    // "u".
    return (russian ? Instance->ru : Instance->en) + " " + Instance->hashtag + " " + Instance->url;
}

std::filesystem::path Share::path() {
    std::error_code ec;
    std::filesystem::path mp3 = std::filesystem::absolute(Recorder::path(), ec);
    // If the absolute path cannot be had, the recorder's own path is used. Normalizing is purely
    // textual: "/a/./b/x.mp3" becomes "/a/b/x.mp3".
    return (ec ? Recorder::path() : mp3).lexically_normal();
}

void Share::OnShareTextWithAudio() {
    if (!Instance) return;
#ifdef __EMSCRIPTEN__
    // In a browser the page's share sheet (or a download) takes the MP3.
    if (platform::browser::InPage()) {
        if (!platform::browser::ShareFile(path(), "audio/mpeg", text()))
            Toast(localization::LanguageController::share_failed);
        return;
    }
#endif
    // Looked up at each opening, before the popup shows, so a changed mailer counts at once.
    if (Instance->mailOption) Instance->mailOption->SetActive(platform::ProgramExists(P().mailer));
    if (Instance->chooser && Instance->popupManager)
        Instance->popupManager->Show(Instance->chooser);
}

void Share::OnShareSimpleText(const std::string& text) {
    if (platform::Clipboard::SetText(text)) Toast(localization::LanguageController::text_copied);
}

void Share::OpenFolder() {
    CloseChooser();
    Start({P().folderOpener, path().parent_path().string()}, "share: opening the folder");
}

void Share::CopyPath() {
    CloseChooser();
    if (platform::Clipboard::SetText(path().string()))
        Toast(localization::LanguageController::path_copied);
    else
        Toast(localization::LanguageController::share_failed);
}

void Share::SendByMail() {
    CloseChooser();
    // Each argument is its own element, so blanks or quotes in the text or path need no escaping.
    Start({P().mailer, "--utf8", "--body", text(), "--attach", path().string()},
          "share: sending by mail");
}

void Share::CloseChooser() {
    if (Instance && Instance->chooser && Instance->popupManager)
        Instance->popupManager->Hide(Instance->chooser);
}

void Share::SetFolderOpener(std::string program) {
    P().folderOpener = program.empty() ? std::string(DEFAULT_FOLDER_OPENER) : std::move(program);
}

void Share::SetMailer(std::string program) {
    P().mailer = program.empty() ? std::string(DEFAULT_MAILER) : std::move(program);
}

void Share::ResetRunState() {
    P() = Programs{};
    Instance = nullptr;
}

Share::~Share() {
    if (Instance == this) Instance = nullptr;
}

void Share::OnCreate() {
    // The first component keeps the place; a later one is not promoted when the first goes.
    if (!Instance) Instance = this;
}

void Share::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void ShareButton::ShareThis() {
    Share::OnShareTextWithAudio();
}

void ShareButton::OnFirstActive() {
    // The handler deactivates its own object, so the subscription must last through inactivity to
    // show the button again.
    _subscriptions.Add(Recorder::state.Subscribe(
        [this](Recorder::State s) { gameObject().SetActive(s == Recorder::State::ShareReady); }));
}

void ShareButton::OnDestroy() {
    // The handler holds this component's pointer and must not outlive it.
    _subscriptions.DisposeAll();
}

}  // namespace recording
