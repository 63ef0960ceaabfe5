/*
 * Keeps the settings and application status in one shared State, reached through S(), and answers
 * queries from it, from the environment or from the system. A language query takes the override or
 * else the environment's locale name, split by ParseLocaleName and matched by LanguageOf. OpenURL
 * checks an address before handing it to the page or to a launcher program. Focus and pause
 * changes are stored first and then passed to the listeners through Notify. The quit flag and exit
 * code stand apart as atomics, because other threads may touch them.
 */
#include "platform/app/Application.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/app/Browser.h"
#include "platform/app/Launch.h"
#include "platform/app/Log.h"

namespace platform {

namespace {

// A locale name taken apart: "zh_CN.UTF-8" → language "zh", region "CN".
struct LocaleName {
    std::string language;  // lower case
    std::string script;    // "Hans", "Hant", … or empty
    std::string region;    // upper case or digits, or empty
};

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char ToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char ToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool AllOf(std::string_view s, bool (*pred)(char)) {
    for (char c : s)
        if (!pred(c)) return false;
    return true;
}

// Drops the codeset and modifier, then reads the tags left to right: language, optional script,
// optional region. "zh-Hant_TW.UTF-8" gives "zh", "Hant", "TW". A script after a region, a second
// script or region, or an empty tag (as in "en_") refuses the whole name, and so does an empty
// name.
std::optional<LocaleName> ParseLocaleName(std::string_view name) {
    std::size_t cut = name.find_first_of(".@");
    std::string_view head = name.substr(0, cut);
    if (head == "C" || head == "POSIX") return LocaleName{"en", "", ""};

    LocaleName out;
    std::size_t part = 0;
    while (true) {
        std::size_t end = head.find_first_of("_-");
        std::string_view tag = head.substr(0, end);
        if (part == 0) {
            if (tag.size() < 2 || tag.size() > 3 || !AllOf(tag, IsAlpha)) return std::nullopt;
            for (char c : tag) out.language.push_back(ToLower(c));
        } else if (tag.size() == 4 && AllOf(tag, IsAlpha) && out.script.empty() &&
                   out.region.empty()) {
            out.script.push_back(ToUpper(tag[0]));
            for (char c : tag.substr(1)) out.script.push_back(ToLower(c));
        } else if (((tag.size() == 2 && AllOf(tag, IsAlpha)) ||
                    (tag.size() == 3 && AllOf(tag, IsDigit))) &&
                   out.region.empty()) {
            // ToUpper leaves digits alone, so the region of "es_419" stays "419".
            for (char c : tag) out.region.push_back(ToUpper(c));
        } else {
            return std::nullopt;
        }
        ++part;
        if (end == std::string_view::npos) break;
        head = head.substr(end + 1);
    }
    return out;
}

// For Chinese the script outranks the region: "zh-Hant_CN" is ChineseTraditional although its
// region alone would give ChineseSimplified. A region not listed here, as in "zh_US", gives plain
// Chinese.
Application::Language LanguageOf(const LocaleName& locale) {
    using L = Application::Language;
    const std::string& code = locale.language;
    if (code == "en") return L::English;
    if (code == "ru") return L::Russian;
    if (code == "de") return L::German;
    if (code == "pt") return L::Portuguese;
    if (code == "ja") return L::Japanese;
    if (code == "ko") return L::Korean;
    if (code == "zh") {
        if (locale.script == "Hans") return L::ChineseSimplified;
        if (locale.script == "Hant") return L::ChineseTraditional;
        if (locale.region == "CN" || locale.region == "SG") return L::ChineseSimplified;
        if (locale.region == "TW" || locale.region == "HK" || locale.region == "MO")
            return L::ChineseTraditional;
        return L::Chinese;
    }
    return L::Unknown;
}

// Held by shared_ptr so that a notification under way can keep a listener, and the function it is
// running, alive after it has left the list. `removed` tells that notification to skip it.
struct Listener {
    Application::ListenerId id;
    bool focus;  // a focus listener, else a pause listener
    std::function<void(bool)> fn;
    bool removed = false;
};

// The member initialisers are the start-up values; ResetRunState() relies on them by assigning a
// fresh State, so a new setting needs its default here.
struct State {
    std::optional<LocaleName> languageOverride;
    std::string urlLauncher = Application::DEFAULT_URL_LAUNCHER;
    int sleepTimeout = Application::SLEEP_SYSTEM;
    int targetFrameRate = Application::DEFAULT_FRAME_RATE;
    std::vector<std::shared_ptr<Listener>> listeners;
    // Focus and pause listeners draw from the same counter, which is why RemoveListener() needs no
    // kind. Counting from 1 leaves 0 never handed out.
    Application::ListenerId nextListenerId = 1;
    bool focused = true;
    bool paused = false;
    std::filesystem::path dataDirOverride;
    std::filesystem::path songsDir;
    Application::Clock clock;
};

// Built at the first call, so it does not depend on the order in which statics are initialised.
// Access to the fields is not locked.
State& S() {
    static State state;
    return state;
}

// Kept out of State, whose plain fields belong to the main thread, since Quit() may come from
// another one.
std::atomic<bool> g_quitRequested{false};
std::atomic<int> g_exitCode{0};

// Only the first entry that is not empty counts: LANGUAGE=":de:en" gives "de". If that entry
// cannot be parsed the result is English; later entries and variables are not tried.
LocaleName EnvironmentLocale() {
    std::string_view value;
    if (const char* language = std::getenv("LANGUAGE")) {
        std::string_view list = language;
        while (!list.empty() && value.empty()) {
            std::size_t colon = list.find(':');
            value = list.substr(0, colon);
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable that is set but empty leaves `value` empty, so the search goes on to the next
        // name.
        if (!value.empty()) break;
        if (const char* v = std::getenv(name)) value = v;
    }
    // A name the C library could not load either leaves it in the "C" locale.
    return ParseLocaleName(value).value_or(LocaleName{"en", "", ""});
}

LocaleName CurrentLocale() {
    if (S().languageOverride) return *S().languageOverride;
    return EnvironmentLocale();
}

// `url` with control bytes and backslashes written as escapes, for log lines.
std::string Printable(std::string_view url) {
    std::string out;
    for (unsigned char c : url) {
        // The backslash is escaped too, so a real "\x0a" in the text cannot be mistaken for an
        // escaped line feed. Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable.
        if (c < 0x20 || c == 0x7f || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Why `url` may not be opened, or nullptr when it may.
const char* UrlFault(std::string_view url) {
    if (url.empty()) return "the URL is empty";
    for (std::size_t i = 0; i < url.size(); ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c == 0x7f) return "the URL contains a control character";
        // U+0080–U+009F in UTF-8
        if (c == 0xc2 && i + 1 < url.size()) {
            auto next = static_cast<unsigned char>(url[i + 1]);
            if (next >= 0x80 && next <= 0x9f) return "the URL contains a control character";
        }
    }
    std::size_t colon = url.find(':');
    // A leading letter is required, so what reaches the launcher cannot begin with a dash and be
    // read as an option.
    if (colon == std::string_view::npos || colon == 0 || !IsAlpha(url[0]))
        return "the URL has no scheme";
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.')
            return "the URL has no scheme";
        // Lower-cased so that "HTTPS:" matches the list below.
        scheme.push_back(ToLower(c));
    }
    if (scheme != "http" && scheme != "https" && scheme != "file")
        return "only http, https and file URLs are opened";
    if (colon + 1 == url.size()) return "the URL has nothing after its scheme";
    return nullptr;
}

// An empty HOME counts as unset. The user database comes next, and the current folder is the last
// resort.
std::filesystem::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may give -1 for "no fixed limit"; 16384 bytes are used then. `pw_dir` points into
    // this buffer, so the returned path has to be built before the buffer goes.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr)
        return found->pw_dir;
    return ".";
}

}  // namespace

Application::Language Application::SystemLanguage() {
    return LanguageOf(CurrentLocale());
}

std::string Application::SystemLanguageCode() {
    return CurrentLocale().language;
}

bool Application::SetLanguageOverride(std::string_view name) {
    if (name.empty()) {
        S().languageOverride.reset();
        return true;
    }
    std::optional<LocaleName> parsed = ParseLocaleName(name);
    if (!parsed) {
        Log::Warning("language '" + Printable(name) + "' is not a locale name; ignored");
        return false;
    }
    S().languageOverride = std::move(parsed);
    return true;
}

bool Application::OpenURL(std::string_view url) {
    // Checked ahead of the choice below, so the page and the launcher are held to the same rules.
    if (const char* fault = UrlFault(url)) {
        Log::Warning("OpenURL refused '" + Printable(url) + "': " + fault);
        return false;
    }
#ifdef __EMSCRIPTEN__
    if (browser::InPage()) return browser::OpenUrl(url);
#endif
    return StartProgram({S().urlLauncher, std::string(url)}, "OpenURL '" + Printable(url) + "'");
}

void Application::SetUrlLauncher(std::string program) {
    S().urlLauncher = program.empty() ? std::string(DEFAULT_URL_LAUNCHER) : std::move(program);
}

void Application::Quit(int exitCode) {
    // The code is stored before the flag, so a thread that sees QuitRequested() true does not then
    // read the exit code from before this call.
    g_exitCode.store(exitCode);
    g_quitRequested.store(true);
}

bool Application::QuitRequested() {
    return g_quitRequested.load();
}

int Application::ExitCode() {
    return g_exitCode.load();
}

void Application::SetSleepTimeout(int seconds) {
    S().sleepTimeout = seconds;
}

int Application::SleepTimeout() {
    return S().sleepTimeout;
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    S().targetFrameRate = framesPerSecond;
}

int Application::TargetFrameRate() {
    return S().targetFrameRate;
}

namespace {

Application::ListenerId AddListener(bool focus, std::function<void(bool)> fn) {
    Application::ListenerId id = S().nextListenerId++;
    S().listeners.push_back(std::make_shared<Listener>(Listener{id, focus, std::move(fn)}));
    return id;
}

// Calls a copy of the list, so listeners may add or remove others meanwhile. With A, B and C
// listed, if A removes B and adds D, then B is skipped by its flag, C runs, and D waits for the
// next notification.
void Notify(bool focus, bool value) {
    std::vector<std::shared_ptr<Listener>> snapshot;
    for (const auto& listener : S().listeners)
        if (listener->focus == focus) snapshot.push_back(listener);
    for (const auto& listener : snapshot)
        if (!listener->removed) listener->fn(value);
}

}  // namespace

Application::ListenerId Application::AddFocusListener(std::function<void(bool)> listener) {
    return AddListener(true, std::move(listener));
}

Application::ListenerId Application::AddPauseListener(std::function<void(bool)> listener) {
    return AddListener(false, std::move(listener));
}

void Application::RemoveListener(ListenerId id) {
    auto& listeners = S().listeners;
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->removed = true;
            // Erasing alone would not stop a running Notify(), whose copy still holds the
            // listener; the flag set above does.
            listeners.erase(it);
            return;
        }
    }
}

void Application::NotifyFocus(bool focused) {
    // Stored before the listeners run, so one that asks IsFocused() gets the new value. Repeated
    // values are not filtered out.
    S().focused = focused;
    Notify(true, focused);
}

void Application::NotifyPause(bool paused) {
    S().paused = paused;
    Notify(false, paused);
}

bool Application::IsFocused() {
    return S().focused;
}

bool Application::IsPaused() {
    return S().paused;
}

std::filesystem::path Application::PersistentDataPath() {
    std::filesystem::path dir;
    if (!S().dataDirOverride.empty()) {
        dir = S().dataDirOverride;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        dir = std::filesystem::path(xdg) / "fretline";
    } else {
        dir = HomeDirectory() / ".local" / "share" / "fretline";
    }
    std::error_code ec;
    // Tested on each call, so a folder deleted during the run is made again.
    if (!std::filesystem::is_directory(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (ec) Log::Error("cannot create the data folder '" + dir.string() + "': " + ec.message());
    }
    return dir;
}

void Application::SetDataDirOverride(std::filesystem::path dir) {
    S().dataDirOverride = std::move(dir);
}

void Application::SetSongsDir(std::filesystem::path dir) {
    S().songsDir = std::move(dir);
}

std::filesystem::path Application::SongsDir() {
    return S().songsDir;
}

LocalDateTime Application::Now() {
    std::chrono::system_clock::time_point now =
        S().clock ? S().clock() : std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    ::tzset();  // pick up a changed TZ
    std::tm local{};
    // A time that cannot be converted gives the default date, 1 January 1970, a Thursday.
    if (::localtime_r(&seconds, &local) == nullptr) return LocalDateTime{};
    // tm counts years from 1900 and months from 0: 125 and 0 become 2025 and 1.
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min,         local.tm_sec,     local.tm_wday};
}

void Application::SetClock(Clock clock) {
    S().clock = std::move(clock);
}

void Application::ResetRunState() {
    // Flagged before the list is dropped, so a notification still running on its copy calls none
    // of them afterwards.
    for (const auto& listener : S().listeners) listener->removed = true;
    S() = State{};
    g_quitRequested.store(false);
    g_exitCode.store(0);
}

}  // namespace platform
