/*
 * Holds the built-in messages in one constant table and picks a text by key and system language.
 * The lookup is a linear scan, and no dictionary file is involved.
 */
#include "localization/LanguageController.h"

#include "platform/app/Application.h"

namespace localization {

// Each row gives the Russian text first and the English second; GetString relies on that order. If
// a key stood twice, the earlier row would win.
const std::vector<Trans> LanguageController::translations = {
    {"ios_alert_title", {"Ошибка", "Error"}},
    {"adnet_failed",
     {"Не удалось загрузить видео. Проверьте соединение с интернетом",
      "Failed to load the video. Check internet connection"}},
    {"record_failed", {"Не удалось определить голос", "Unable to determine the voice"}},
    {"video", {"Открыть новый элемент за просмотр рекламы?", "Open new element for viewing ads?"}},
    {"yes", {"Да", "Yes"}},
    {"play_now", {"ИГРАТЬ", "PLAY NOW"}},
    {"more_games", {"ДРУГИЕ ИГРЫ", "MORE GAMES"}},
    {conversion_error,
     {"Некоторые проблемы. Не удалось сохранить запись.",
      "Some problems. Failed to save the record."}},
    {path_copied,
     {"Путь к записи скопирован в буфер обмена.", "The recording's path is on the clipboard."}},
    {text_copied, {"Текст скопирован в буфер обмена.", "The text is on the clipboard."}},
    {share_failed,
     {"Не удалось открыть программу для отправки.", "Could not start the program to share with."}},
};

std::string LanguageController::GetString(const std::string& s) {
    for (const Trans& entry : translations) {
        if (entry.code != s) continue;
        // The language is asked for only once a key has matched.
        const bool russian =
            platform::Application::SystemLanguage() == platform::Application::Language::Russian;
        return entry.val[russian ? 0 : 1];
    }
    // An unknown key comes back as the text: "abc" yields "abc", with nothing logged.
    return s;
}

}  // namespace localization
