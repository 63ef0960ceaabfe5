/*
 * Drives the static Application class through its settings, listeners, data folder and clock, and
 * checks what it reports back. That state is shared by the whole process, so the fixture resets it
 * before and after each test. Language, data path and time zone are also read from environment
 * variables, which the tests set themselves so that the host's values do not matter. Most tests
 * follow one pattern: check the starting state, change it through a setter or a variable, then
 * clear it and see the earlier behaviour return.
 */
#include "platform/app/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Log.h"
#include "platform/app/TempDir.h"

namespace {

using platform::Application;
using platform::LocalDateTime;
using platform::Log;
using testutil::ScopedEnv;
using testutil::TempDir;
using Language = Application::Language;

class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override { Application::ResetRunState(); }
    void TearDown() override { Application::ResetRunState(); }
};

// One row of the locale table. An empty string means the variable is set but empty, which differs
// from unset in the environment yet must lead to the same result.
struct LocaleCase {
    const char* language;  // the variables; nullptr = unset
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
    const char* code;
};

TEST_F(ApplicationTest, SystemLanguageFollowsTheLocaleVariablesInPrecedenceOrder) {
    ScopedEnv env({"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"});
    // The first variable with a value decides, in the order of the columns. LC_ALL=C therefore
    // gives English even with a Russian LANG, and four empty or unset ones give English too.
    // LANGUAGE is a list: "ru:en" takes ru, and ":ko_KR" skips the empty first item. Case,
    // encoding and modifier are ignored. French is Unknown but keeps its code "fr", whereas a
    // malformed name falls back to English.
    const LocaleCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, Language::English, "en"},
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", Language::Russian, "ru"},
        {nullptr, nullptr, nullptr, "C", Language::English, "en"},
        {nullptr, nullptr, nullptr, "C.UTF-8", Language::English, "en"},
        {nullptr, nullptr, nullptr, "POSIX", Language::English, "en"},
        {nullptr, nullptr, "ru_RU", "de_DE.UTF-8", Language::Russian, "ru"},
        {nullptr, "ja_JP.UTF-8", "ru_RU", "de_DE", Language::Japanese, "ja"},
        {"ru:en", "en_US.UTF-8", nullptr, "de_DE", Language::Russian, "ru"},
        {":ko_KR", nullptr, nullptr, "en_US", Language::Korean, "ko"},
        {"", "", "", "pt_BR.UTF-8", Language::Portuguese, "pt"},
        {nullptr, "C", nullptr, "ru_RU.UTF-8", Language::English, "en"},
        {nullptr, nullptr, nullptr, "DE_at", Language::German, "de"},
        {nullptr, nullptr, nullptr, "zh_CN.GB18030", Language::ChineseSimplified, "zh"},
        {nullptr, nullptr, nullptr, "zh_SG", Language::ChineseSimplified, "zh"},
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", Language::ChineseTraditional, "zh"},
        {"zh_HK", nullptr, nullptr, nullptr, Language::ChineseTraditional, "zh"},
        {nullptr, nullptr, nullptr, "zh", Language::Chinese, "zh"},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", Language::Unknown, "fr"},
        {nullptr, nullptr, nullptr, "sr_RS@latin", Language::Unknown, "sr"},
        {nullptr, nullptr, nullptr, "not a locale", Language::English, "en"},
        {nullptr, nullptr, nullptr, "r", Language::English, "en"},
    };
    for (const LocaleCase& c : cases) {
        // The checks for null are needed because adding a null pointer to a std::string is
        // undefined behaviour; they also tell unset from empty in the trace.
        SCOPED_TRACE(std::string("LANGUAGE=") + (c.language ? c.language : "(unset)") +
                     " LC_ALL=" + (c.lcAll ? c.lcAll : "(unset)") +
                     " LC_MESSAGES=" + (c.lcMessages ? c.lcMessages : "(unset)") +
                     " LANG=" + (c.lang ? c.lang : "(unset)"));
        // All four are written in every round, null meaning unset, so no value is left over from
        // the case before.
        ScopedEnv::Set("LANGUAGE", c.language);
        ScopedEnv::Set("LC_ALL", c.lcAll);
        ScopedEnv::Set("LC_MESSAGES", c.lcMessages);
        ScopedEnv::Set("LANG", c.lang);
        EXPECT_EQ(Application::SystemLanguage(), c.expected);
        EXPECT_EQ(Application::SystemLanguageCode(), c.code);
    }
}

TEST_F(ApplicationTest, LanguageOverrideWinsUntilClearedAndRefusesNonLocaleNames) {
    ScopedEnv env({"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"});
    ScopedEnv::Set("LANGUAGE", nullptr);
    ScopedEnv::Set("LC_ALL", nullptr);
    ScopedEnv::Set("LC_MESSAGES", nullptr);
    // The language that must show through whenever no override is in force.
    ScopedEnv::Set("LANG", "ru_RU.UTF-8");

    EXPECT_TRUE(Application::SetLanguageOverride("en"));
    EXPECT_EQ(Application::SystemLanguage(), Language::English);
    // The script part decides between the two Chinese forms: Hant is Traditional and Hans
    // Simplified.
    EXPECT_TRUE(Application::SetLanguageOverride("zh-Hant-TW"));
    EXPECT_EQ(Application::SystemLanguage(), Language::ChineseTraditional);
    EXPECT_TRUE(Application::SetLanguageOverride("zh-Hans"));
    EXPECT_EQ(Application::SystemLanguage(), Language::ChineseSimplified);
    {
        Log::Capture log;
        EXPECT_FALSE(Application::SetLanguageOverride("ru;rm -rf"));
        EXPECT_TRUE(log.Contains({"ru;rm -rf", "not a locale"}));
    }
    // The refused name left the earlier override in place; it did not clear it.
    EXPECT_EQ(Application::SystemLanguage(), Language::ChineseSimplified);
    // An empty name is accepted and clears the override, so LANG decides again.
    EXPECT_TRUE(Application::SetLanguageOverride(""));
    EXPECT_EQ(Application::SystemLanguage(), Language::Russian);
    Application::SetLanguageOverride("de");
    // Resetting drops the override as well, otherwise German would still be reported.
    Application::ResetRunState();
    EXPECT_EQ(Application::SystemLanguage(), Language::Russian);
}

TEST_F(ApplicationTest, QuitAndDisplaySettingsStartAtDefaultsAndReset) {
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), 0);
    EXPECT_EQ(Application::TargetFrameRate(), Application::DEFAULT_FRAME_RATE);
    EXPECT_EQ(Application::SleepTimeout(), Application::SLEEP_SYSTEM);

    Application::Quit(3);
    Application::SetTargetFrameRate(30);
    Application::SetSleepTimeout(Application::SLEEP_NEVER);
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), 3);
    EXPECT_EQ(Application::TargetFrameRate(), 30);
    // The literal, like the 60 further down, pins the value behind the named constant.
    EXPECT_EQ(Application::SleepTimeout(), -1);

    Application::ResetRunState();
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), 0);
    EXPECT_EQ(Application::TargetFrameRate(), 60);
    EXPECT_EQ(Application::SleepTimeout(), Application::SLEEP_SYSTEM);
}

TEST_F(ApplicationTest, FocusAndPauseListenersRunInOrderAndStopWhenRemoved) {
    std::vector<std::string> calls;
    // Declared before the first listener, which captures it by reference: the id is assigned once
    // the second listener is added, and is read when the first one runs.
    Application::ListenerId second = 0;
    Application::AddFocusListener([&](bool f) {
        calls.push_back(std::string("a") + (f ? "+" : "-"));
        Application::RemoveListener(second);  // removed before it runs
        // Every run adds one more listener, so the number of "late" calls shows which of them were
        // already registered when a notification began.
        Application::AddFocusListener([&](bool) { calls.push_back("late"); });
    });
    second = Application::AddFocusListener([&](bool) { calls.push_back("b"); });
    Application::ListenerId pause =
        Application::AddPauseListener([&](bool p) { calls.push_back(p ? "paused" : "resumed"); });

    Application::NotifyFocus(false);
    // The second listener was removed by the first during this same notification and is not
    // called, and the one just added waits for the next.
    EXPECT_EQ(calls, (std::vector<std::string>{"a-"}));
    EXPECT_FALSE(Application::IsFocused());

    calls.clear();
    Application::NotifyPause(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"paused"}));
    EXPECT_TRUE(Application::IsPaused());

    calls.clear();
    Application::RemoveListener(pause);
    Application::RemoveListener(pause);  // twice is harmless
    // Would record "resumed" if the pause listener were still registered.
    Application::NotifyPause(false);
    Application::NotifyFocus(true);
    // One "late" comes from the listener added in the first focus change. The one added during
    // this change does not run yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"a+", "late"}));

    calls.clear();
    // Also drops the listeners, whose lambdas hold references to locals of this test and must not
    // be called after it ends.
    Application::ResetRunState();
    Application::NotifyFocus(true);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ApplicationTest, PersistentDataPathUsesOverrideThenXdgThenHomeAndCreatesIt) {
    TempDir tmp;
    ScopedEnv env({"XDG_DATA_HOME", "HOME"});
    // Points the home folder into the temporary one, so the fallback path never creates anything
    // in the user's real home.
    ScopedEnv::Set("HOME", (tmp / "home").c_str());
    const std::string home = (tmp / "home" / ".local" / "share" / "fretline").string();
    struct Case {
        std::optional<std::string> override;
        std::optional<std::string> xdg;
        std::string expected;
    };
    // An empty or relative XDG_DATA_HOME is treated as unset and the path falls back to the home
    // folder. The override is used exactly as given, without "fretline" added, and wins over a
    // valid XDG path.
    const Case cases[] = {
        {{}, (tmp / "xdg").string(), (tmp / "xdg" / "fretline").string()},
        {{}, {}, home},
        {{}, "", home},
        {{}, "relative/xdg", home},
        {(tmp / "mine" / "data").string(), (tmp / "xdg2").string(),
         (tmp / "mine" / "data").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv::Set("XDG_DATA_HOME", c.xdg ? c.xdg->c_str() : nullptr);
        Application::SetDataDirOverride(c.override.value_or(""));
        // Three cases share the home path, so without this the folder left by one would hide a
        // failure to create it in the next.
        std::filesystem::remove_all(c.expected);
        EXPECT_EQ(Application::PersistentDataPath(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
    // A path that lost to the override must not be created as a side effect.
    EXPECT_FALSE(std::filesystem::exists(tmp / "xdg2"));
}

TEST_F(ApplicationTest, PersistentDataPathThatCannotBeCreatedIsLogged) {
    TempDir tmp;
    tmp.Write("file", "not a folder");
    // The parent is a regular file, so creating the folder fails whatever rights the user has.
    Application::SetDataDirOverride(tmp / "file" / "data");
    Log::Capture log;
    // The path is returned even though it could not be created; the failure shows in the log
    // alone.
    EXPECT_EQ(Application::PersistentDataPath(), tmp / "file" / "data");
    EXPECT_TRUE(log.Contains({(tmp / "file" / "data").string(), "cannot create"}));
}

TEST_F(ApplicationTest, NowIsTheInjectedClockInTheLocalTimeZone) {
    ScopedEnv env({"TZ"});
    // 2019-01-13 23:59:59 UTC, a Sunday; 02:59:59 on Monday the 14th in UTC+3.
    const auto instant = std::chrono::system_clock::from_time_t(1547423999);
    Application::SetClock([instant] { return instant; });
    // The last field is the weekday counted from Sunday as 0, so Monday the 14th has 1.
    const LocalDateTime newYearEnd{2019, 1, 14, 0, 0, 0, 1};

    ScopedEnv::Set("TZ", "UTC0");
    LocalDateTime utc = Application::Now();
    EXPECT_EQ(utc, (LocalDateTime{2019, 1, 13, 23, 59, 59, 0}));
    // One second before midnight orders below it, which compares the day ahead of the time.
    EXPECT_LT(utc, newYearEnd);

    // POSIX writes the offset with its sign reversed: MSK-3 is three hours ahead of UTC. The same
    // instant now falls on the 14th and past the limit.
    ScopedEnv::Set("TZ", "MSK-3");
    LocalDateTime moscow = Application::Now();
    EXPECT_EQ(moscow, (LocalDateTime{2019, 1, 14, 2, 59, 59, 1}));
    EXPECT_GE(moscow, newYearEnd);

    // An empty function brings back the system clock.
    Application::SetClock({});
    ScopedEnv::Set("TZ", "MSK-3");
    // std::time may read a coarse clock that lags the system clock by a
    // tick, so the bounds come from the clock Now() reads.
    const auto Seconds = [] {
        return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    };
    const std::time_t before = Seconds();
    LocalDateTime now = Application::Now();
    const std::time_t after = Seconds();
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, while LocalDateTime holds the calendar
    // numbers.
    fields.tm_year = now.year - 1900;
    fields.tm_mon = now.month - 1;
    fields.tm_mday = now.day;
    fields.tm_hour = now.hour;
    fields.tm_min = now.minute;
    fields.tm_sec = now.second;
    // Leaves the question of summer time to mktime, which reads the same TZ as Now() did.
    fields.tm_isdst = -1;
    const std::time_t read = std::mktime(&fields);
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
    // mktime works out the weekday from the date itself, so this checks the reported one
    // independently.
    EXPECT_EQ(fields.tm_wday, now.weekday);
}

}  // namespace
