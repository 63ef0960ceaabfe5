#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The command line of the game:
//
//   fretline [--data-dir DIR] [--songs DIR] [--lang CODE]
//   fretline --headless --script FILE [--data-dir DIR] [--songs DIR]
//            [--lang CODE] [--audio-out FILE.wav] [--screenshot-dir DIR]
//
// --songs names a folder of the player's own MIDI files, listed besides
// those of the data folder's "songs".
//
// Each option once; a value may also follow an '=' (--lang=ru).
struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::filesystem::path script;
    std::filesystem::path dataDir;
    std::filesystem::path songsDir;
    std::string language;
    std::filesystem::path audioOut;
    std::filesystem::path screenshotDir;

    static constexpr const char* USAGE =
        "usage: fretline [--data-dir DIR] [--songs DIR] [--lang CODE]\n"
        "       fretline --help | --version\n"
        "       fretline --headless --script FILE [--data-dir DIR] [--songs DIR]\n"
        "                [--lang CODE] [--audio-out FILE.wav] [--screenshot-dir DIR]\n";

    struct Result;
    // `args` without the program name.
    static Result Parse(const std::vector<std::string>& args);

    // Hands --lang to Application as its language override. False, with one
    // line for stderr in `error`, for a code that is not a language.
    bool ApplyLanguage(std::string& error) const;
};

struct CommandLine::Result {
    std::optional<CommandLine> line;
    std::string error;  // when line is empty: what is wrong, for one line on stderr
};

}  // namespace platform
