// A data folder of its own for a benchmark, so that what the game stores
// while it is measured never reaches the user's: made under the temporary
// folder, used by Application while this lives, then removed.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/app/Application.h"
#include "platform/store/PlayerPrefs.h"

namespace bench {

class TempDataDir {
  public:
    TempDataDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fretline-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            // Without a folder of its own a benchmark would use the user's.
            std::perror("cannot make a temporary data folder");
            std::abort();
        }
        _path = pattern;
        platform::PlayerPrefs::ResetRunState();
        platform::Application::SetDataDirOverride(_path);
    }
    ~TempDataDir() {
        platform::PlayerPrefs::ResetRunState();
        platform::Application::SetDataDirOverride({});
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& path() const { return _path; }

  private:
    std::filesystem::path _path;
};

}  // namespace bench
