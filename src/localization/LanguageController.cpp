/*
 * Finds a message by walking the built-in table from the top and picks one of its two texts by the
 * system language. The search stops at the first matching key, so a second entry with the same key
 * would never be reached.
 */
#include "localization/LanguageController.h"

#include "platform/app/Application.h"

namespace localization {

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
};

std::string LanguageController::GetString(const std::string& s) {
    for (const Trans& entry : translations) {
        if (entry.code != s) continue;
        const bool russian =
            platform::Application::SystemLanguage() == platform::Application::Language::Russian;
        return entry.val[russian ? 0 : 1];
    }
    // With no match the key itself comes back: "Yes" misses the entry "yes" and is returned
    // unchanged.
    return s;
}

}  // namespace localization
