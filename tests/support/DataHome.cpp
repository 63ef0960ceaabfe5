// Every test program keeps what the game stores (the key-value store, the
// recordings) in a temporary folder of its own, never in the user's data
// folder: XDG_DATA_HOME points there for the whole run. Tests that need a
// folder of their own still set Application's override.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/TempDir.h"

namespace {

class DataHome : public ::testing::Environment {
  public:
    void SetUp() override {
        if (const char* before = std::getenv("XDG_DATA_HOME")) _before = before;
        _dir = std::make_unique<testutil::TempDir>();
        ::setenv("XDG_DATA_HOME", _dir->Path().c_str(), 1);
    }
    void TearDown() override {
        if (_before)
            ::setenv("XDG_DATA_HOME", _before->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        _dir.reset();
    }

  private:
    std::optional<std::string> _before;
    std::unique_ptr<testutil::TempDir> _dir;
};

[[maybe_unused]] const ::testing::Environment* const REGISTERED =
    ::testing::AddGlobalTestEnvironment(new DataHome);

}  // namespace
