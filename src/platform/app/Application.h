// Application services: the system language, opening web pages, quitting,
// the screen sleep time-out, the target frame rate, focus and pause
// notifications, the persistent data directory and the local date and time.
//
// A static class; its state lives for the run. Main thread only unless a
// declaration says otherwise. ResetRunState() puts everything back to its
// start-up state (for tests).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A local calendar date and time. `month` 1–12, `day` 1–31, `hour` 0–23,
// `minute` 0–59, `second` 0–60, `weekday` 0 (Sunday) – 6 (Saturday).
// Ordered by time: the fields compare in declaration order.
struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;

    auto operator<=>(const LocalDateTime&) const = default;
};

class Application {
  public:
    // The languages the game tells apart; every other language is Unknown
    // (its code is still given by SystemLanguageCode()).
    enum class Language {
        Unknown,
        English,
        Russian,
        German,
        Portuguese,
        Japanese,
        Korean,
        Chinese,             // "zh" without a region or script
        ChineseSimplified,   // zh_CN, zh_SG, zh-Hans
        ChineseTraditional,  // zh_TW, zh_HK, zh_MO, zh-Hant
    };

    static constexpr int SLEEP_NEVER = -1;   // the screen never dims or sleeps
    static constexpr int SLEEP_SYSTEM = -2;  // the system's own setting (start-up value)
    static constexpr int DEFAULT_FRAME_RATE = 60;
    static constexpr const char* DEFAULT_URL_LAUNCHER = "xdg-open";

    // --- Language -------------------------------------------------------
    // The language of the user's locale: the first entry of LANGUAGE, else
    // LC_ALL, else LC_MESSAGES, else LANG (the first that is set and not
    // empty decides). "C", "POSIX", no variable at all, or a value that is not
    // a locale name ("ll", "ll_CC", "ll-Ssss-CC", optional ".codeset" and
    // "@modifier") mean English. An override set with SetLanguageOverride()
    // wins over the environment. Read afresh on every call.
    static Language SystemLanguage();
    // The lower-case ISO 639 code of that language ("ru", "en", "zh", …).
    static std::string SystemLanguageCode();
    // `name` is a locale name as above ("ru", "en_GB.UTF-8", "zh-Hans");
    // an empty name removes the override. A name that is not a locale name is
    // refused: false, a log line, and the override stays as it was.
    static bool SetLanguageOverride(std::string_view name);

    // --- Web pages --------------------------------------------------------
    // Hands `url` to the launcher program (default DEFAULT_URL_LAUNCHER, found
    // on PATH) as its only argument, without a shell, and returns at once;
    // the launcher's process is reaped when it ends. Only http:, https: and
    // file: URLs (scheme in any letter case, something after the colon, no
    // control characters) are accepted. Returns true when the launcher was
    // started; false, with a log line, for a refused URL or a launcher that
    // could not be started.
    static bool OpenURL(std::string_view url);
    // An empty `program` restores the default.
    static void SetUrlLauncher(std::string program);

    // --- Quit -------------------------------------------------------------
    // Asks the main loop to end after the current frame with `exitCode`.
    // any thread
    static void Quit(int exitCode = 0);
    static bool QuitRequested();  // any thread
    static int ExitCode();        // any thread; 0 until Quit is called

    // --- Display ----------------------------------------------------------
    // Seconds of inactivity before the screen may dim, or SLEEP_NEVER or
    // SLEEP_SYSTEM. The back end applies it; the desktop back ends know only
    // "never" and "the system's own setting".
    static void SetSleepTimeout(int seconds);
    static int SleepTimeout();
    // Frames per second the main loop aims at; 0 or less lets the back end
    // run at its own pace. DEFAULT_FRAME_RATE at start-up.
    static void SetTargetFrameRate(int framesPerSecond);
    static int TargetFrameRate();

    // --- Focus and pause --------------------------------------------------
    // Listeners run in the order they were added, on the thread that calls
    // Notify (the main thread). A listener added or removed while a
    // notification runs takes effect from the next notification, except that
    // a removed listener is never called after RemoveListener returns.
    using ListenerId = std::uint64_t;
    static ListenerId AddFocusListener(std::function<void(bool focused)> listener);
    static ListenerId AddPauseListener(std::function<void(bool paused)> listener);
    // Removes a focus or pause listener; an unknown id is ignored.
    static void RemoveListener(ListenerId id);
    // Called by the back ends when the window gains or loses focus and when
    // the application is paused or resumed.
    static void NotifyFocus(bool focused);
    static void NotifyPause(bool paused);
    static bool IsFocused();  // true at start-up
    static bool IsPaused();   // false at start-up

    // --- Files --------------------------------------------------------------
    // The folder for the key-value store and recordings: the override if one
    // is set, else $XDG_DATA_HOME/fretline when XDG_DATA_HOME is an absolute
    // path, else $HOME/.local/share/fretline (the home from the user database
    // when HOME is unset). Created, with its parents, when missing; a folder
    // that cannot be created is logged and its path returned all the same.
    static std::filesystem::path PersistentDataPath();
    // An empty path removes the override.
    static void SetDataDirOverride(std::filesystem::path dir);
    // The folder of the player's own songs given on the command line (read
    // besides the data folder's own); empty when none was given.
    static void SetSongsDir(std::filesystem::path dir);
    static std::filesystem::path SongsDir();

    // --- Clock --------------------------------------------------------------
    // The current local date and time: the clock's time point in the local
    // time zone (TZ, else the system's zone).
    static LocalDateTime Now();
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Replaces the system clock; an empty function restores it.
    static void SetClock(Clock clock);

    static void ResetRunState();
};

}  // namespace platform
