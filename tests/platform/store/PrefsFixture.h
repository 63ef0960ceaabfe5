// Shared pieces of the key-value store tests: a fixture that points the store
// at a fresh data folder, typed values to write and expect, and direct SQL on
// a store file for building files the store did not write itself.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/TempDir.h"
#include "platform/store/PlayerPrefs.h"

namespace prefstest {

namespace fs = std::filesystem;
using platform::Application;
using platform::PlayerPrefs;

class PlayerPrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application::ResetRunState();
        PlayerPrefs::ResetRunState();
        Application::SetDataDirOverride(dir.Path());
    }
    void TearDown() override {
        PlayerPrefs::ResetRunState();
        Application::ResetRunState();
    }

    fs::path StoreFile() const { return dir / PlayerPrefs::FILE_NAME; }

    // The files moved aside in the data folder, sorted by name.
    std::vector<fs::path> Aside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
                found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    testutil::TempDir dir;
};

// A value of one of the three types the store keeps.
using Stored = std::variant<int, float, std::string>;

inline void Set(const std::string& key, const Stored& value) {
    if (const int* i = std::get_if<int>(&value))
        PlayerPrefs::SetInt(key, *i);
    else if (const float* f = std::get_if<float>(&value))
        PlayerPrefs::SetFloat(key, *f);
    else
        PlayerPrefs::SetString(key, std::get<std::string>(value));
}

// Expects `key` to hold exactly `value` (floats bit for bit, any NaN for a
// NaN) and the getters of the two other types to give their defaults.
inline void ExpectStored(const std::string& key, const Stored& value) {
    constexpr int INT_DEFAULT = -424242;
    constexpr float FLOAT_DEFAULT = -4.25e7f;
    const std::string STRING_DEFAULT = "<default>";
    EXPECT_TRUE(PlayerPrefs::HasKey(key));
    if (const int* i = std::get_if<int>(&value)) {
        EXPECT_EQ(PlayerPrefs::GetInt(key, INT_DEFAULT), *i);
    } else {
        EXPECT_EQ(PlayerPrefs::GetInt(key, INT_DEFAULT), INT_DEFAULT);
    }
    if (const float* f = std::get_if<float>(&value)) {
        float got = PlayerPrefs::GetFloat(key, FLOAT_DEFAULT);
        if (std::isnan(*f))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(*f))
                << got << " != " << *f;
    } else {
        EXPECT_EQ(PlayerPrefs::GetFloat(key, FLOAT_DEFAULT), FLOAT_DEFAULT);
    }
    if (const std::string* s = std::get_if<std::string>(&value)) {
        EXPECT_EQ(PlayerPrefs::GetString(key, STRING_DEFAULT), *s);
    } else {
        EXPECT_EQ(PlayerPrefs::GetString(key, STRING_DEFAULT), STRING_DEFAULT);
    }
}

// Runs `sql` on `file` with a connection of its own; fails the test on error.
inline void Exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message << " in " << sql;
}

// The first column of the first row of `sql` on `file`, as text, read by a
// connection of its own (as another process sees the file); `key`, when
// given, is bound to ?1. "<error>" when the file cannot be read.
inline std::string QueryOne(const fs::path& file, const std::string& sql,
                            std::string_view key = {}) {
    sqlite3* db = nullptr;
    std::string result = "<error>";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            (key.empty() || sqlite3_bind_text64(statement, 1, key.data(), key.size(),
                                                SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK) &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            result = text ? reinterpret_cast<const char*>(text) : "<null>";
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// The value of `key` as `file` holds it; "<absent>" without such a row.
inline std::string StoredOnDisk(const fs::path& file, std::string_view key) {
    return QueryOne(file, "SELECT coalesce((SELECT value FROM prefs WHERE key = ?1), '<absent>')",
                    key);
}

// How many keys `file` holds, and all of them sorted, joined by commas.
inline std::string RowsOnDisk(const fs::path& file) {
    return QueryOne(file, "SELECT count(*) FROM prefs");
}
inline std::string KeysOnDisk(const fs::path& file) {
    return QueryOne(file, "SELECT group_concat(key) FROM (SELECT key FROM prefs ORDER BY key)");
}

}  // namespace prefstest
