// A program for tests that stand in for a desktop helper (the browser, the
// file manager, the mail client): a shell script that records each call's
// arguments in a file of its own, which NextCall() waits for and reads.
// main thread
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/TempDir.h"
#include "support/Wait.h"

namespace testutil {

class FakeProgram {
  public:
    // The script `name` in `dir`, recording into dir/<name>.calls.
    FakeProgram(const TempDir& dir, const std::string& name)
        : _calls(dir.Path() / (name + ".calls")) {
        // The count on the first line, then each argument followed by a NUL
        // byte. The rename makes the file appear whole.
        _path = dir.Write(name,
                          "#!/bin/sh\n"
                          "out=\"" +
                              _calls.string() +
                              "/call.$$\"\n"
                              "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf "
                              "'%s\\0' \"$a\"; done; } > \"$out.tmp\"\n"
                              "mv \"$out.tmp\" \"$out\"\n");
        ::chmod(_path.c_str(), 0755);
        std::filesystem::create_directories(_calls);
    }

    const std::filesystem::path& Path() const { return _path; }
    // True while no call has been recorded (or all were read).
    bool NoCalls() const { return std::filesystem::is_empty(_calls); }

    // The arguments of the next call, or nullopt when none comes in time.
    std::optional<std::vector<std::string>> NextCall() {
        std::optional<std::string> record;
        WaitUntil([&] {
            for (const auto& entry : std::filesystem::directory_iterator(_calls)) {
                if (entry.path().extension() == ".tmp") continue;
                record = ReadFile(entry.path());
                std::filesystem::remove(entry.path());
                return true;
            }
            return false;
        });
        if (!record) return std::nullopt;
        std::size_t newline = record->find('\n');
        std::vector<std::string> args;
        for (std::size_t at = newline + 1; at < record->size();) {
            std::size_t end = record->find('\0', at);
            args.push_back(record->substr(at, end - at));
            at = end + 1;
        }
        EXPECT_EQ(record->substr(0, newline), std::to_string(args.size()));
        return args;
    }

  private:
    std::filesystem::path _calls;
    std::filesystem::path _path;
};

}  // namespace testutil
