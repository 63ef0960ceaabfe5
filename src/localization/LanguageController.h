// The messages that code shows directly (toasts, alerts), built in with a
// Russian and an English text each and chosen by the system language:
// Russian on a Russian system, English on every other.
//
// Static; the table is built once. main thread (the system language is read
// afresh on each call).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace localization {

// One built-in message: its key and its texts, [0] Russian, [1] English.
struct Trans {
    std::string code;
    std::array<std::string, 2> val;
};

class LanguageController {
  public:
    LanguageController() = delete;

    // The key of the message shown when a recording cannot be saved.
    static constexpr const char* conversion_error = "conversion_error";
    // The keys of the share chooser's toasts: the path or a text copied, and
    // a helper program that could not be started.
    static constexpr const char* path_copied = "path_copied";
    static constexpr const char* text_copied = "text_copied";
    static constexpr const char* share_failed = "share_failed";

    static const std::vector<Trans> translations;

    // The text of the first entry whose key equals `s` exactly (case
    // matters) in the system language; `s` itself when no entry has it.
    static std::string GetString(const std::string& s);
};

}  // namespace localization
