/*
 * Turns the argument list into a CommandLine in one left-to-right pass, stopping at the first
 * error. Flags set a bool directly, while options with a value go through a table of setters that
 * write into the same local object. Rules that span several options are checked after the pass,
 * since the order of arguments is free. ApplyLanguage is a separate step, so parsing alone leaves
 * Application untouched.
 */
#include "platform/backend/CommandLine.h"

#include "platform/app/Application.h"
#include "platform/app/Printable.h"

#include <functional>
#include <map>

namespace platform {

CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    // Messages quote what was typed: made printable, so that a stray control
    // byte or a huge argument cannot garble the terminal.
    auto fail = [](const std::string& message) {
        return Result{std::nullopt, Printable(message, 2 * PRINTABLE_MAX_BYTES)};
    };
    // Options that take a value, and where it goes.
    const std::map<std::string, std::function<void(const std::string&)>> valued = {
        {"--script", [&](const std::string& v) { line.script = v; }},
        {"--data-dir", [&](const std::string& v) { line.dataDir = v; }},
        {"--songs", [&](const std::string& v) { line.songsDir = v; }},
        {"--lang", [&](const std::string& v) { line.language = v; }},
        {"--audio-out", [&](const std::string& v) { line.audioOut = v; }},
        {"--screenshot-dir", [&](const std::string& v) { line.screenshotDir = v; }},
    };
    std::map<std::string, bool> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Splits at the first '=' only, so --songs=a=b gives the value a=b. The bare name is what
        // the duplicate check sees, so --lang ru --lang=en is refused.
        if (std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (seen[name]) return fail("option '" + name + "' is given twice");
        seen[name] = true;
        if (name == "--help" || name == "-h" || name == "--version" || name == "--headless") {
            if (value) return fail("option '" + name + "' takes no value");
            bool& flag = name == "--headless"  ? line.headless
                         : name == "--version" ? line.version
                                               : line.help;
            flag = true;
            continue;
        }
        auto option = valued.find(name);
        if (option == valued.end()) return fail("unknown option '" + args[i] + "'");
        if (!value) {
            if (i + 1 == args.size()) return fail("option '" + name + "' needs a value");
            // Advancing i consumes the value, so the loop does not read it as an option next.
            value = args[++i];
        }
        // Catches both --lang= and an empty separate argument; past here an empty field means the
        // option was not given.
        if (value->empty()) return fail("option '" + name + "' needs a value");
        option->second(*value);
    }
    // Must precede the checks below, so that --help --script x still succeeds.
    if (line.help || line.version) return Result{line, ""};
    if (line.headless && line.script.empty()) return fail("--headless needs --script FILE");
    if (!line.headless) {
        for (const char* only : {"--script", "--audio-out", "--screenshot-dir"})
            if (seen[only]) return fail(std::string(only) + " is for --headless runs");
    }
    return Result{line, ""};
}

bool CommandLine::ApplyLanguage(std::string& error) const {
    if (language.empty() || Application::SetLanguageOverride(language)) return true;
    error = "fretline: --lang '" + language + "' is not a language code";
    return false;
}

}  // namespace platform
