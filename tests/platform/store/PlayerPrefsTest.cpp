#include "platform/store/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/app/Log.h"
#include "platform/store/PrefsFixture.h"

namespace prefstest {
namespace {

using platform::Log;

// --- Values ---------------------------------------------------------------

struct RoundTripCase {
    const char* name;
    Stored value;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerPrefsRoundTrip : public PlayerPrefsTest,
                             public ::testing::WithParamInterface<RoundTripCase> {};

// Each value reads back with its own getter only, in the run that wrote it and
// from the file after the store is reopened.
TEST_P(PlayerPrefsRoundTrip, ReadsBackWithItsTypeBeforeAndAfterReopen) {
    const Stored& value = GetParam().value;
    Set("value", value);
    {
        SCOPED_TRACE("same run");
        ExpectStored("value", value);
    }
    PlayerPrefs::ResetRunState();
    SCOPED_TRACE("reopened");
    ExpectStored("value", value);
}

const RoundTripCase ROUND_TRIPS[] = {
    {"IntZero", 0},
    {"IntNegative", -1},
    {"IntMin", std::numeric_limits<int>::min()},
    {"IntMax", std::numeric_limits<int>::max()},
    {"FloatZero", 0.0f},
    {"FloatNegativeZero", -0.0f},
    {"FloatWhole", 3.0f},  // must not come back as an int
    {"FloatFraction", 0.1f},
    {"FloatNegative", -1234.5f},
    {"FloatMax", std::numeric_limits<float>::max()},
    {"FloatLowest", std::numeric_limits<float>::lowest()},
    {"FloatSubnormal", std::numeric_limits<float>::denorm_min()},
    {"FloatInfinity", std::numeric_limits<float>::infinity()},
    {"FloatMinusInfinity", -std::numeric_limits<float>::infinity()},
    {"FloatNaN", std::numeric_limits<float>::quiet_NaN()},
    {"StringEmpty", std::string()},
    {"StringDigits", std::string("42")},  // text, not a number
    {"StringPlain", std::string("acoustic")},
    {"StringLong", std::string(200000, 'x')},
};

INSTANTIATE_TEST_SUITE_P(Values, PlayerPrefsRoundTrip, ::testing::ValuesIn(ROUND_TRIPS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PlayerPrefsTest, MissingKeyGivesTheCallersDefaultOrZeroEmpty) {
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 17), 17);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
    // Reading does not create the key.
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
}

// Writing a key with another type replaces value and type, for every pair of
// types, and the replacement is what the file holds.
TEST_F(PlayerPrefsTest, SettingAnotherTypeReplacesValueAndType) {
    const Stored values[] = {7, 7.0f, std::string("7")};
    std::vector<std::pair<std::string, Stored>> expected;
    for (const Stored& first : values) {
        for (const Stored& second : values) {
            std::string key = "k" + std::to_string(first.index()) + std::to_string(second.index());
            Set(key, first);
            Set(key, second);
            expected.emplace_back(key, second);
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same run" : "reopened");
        for (const auto& [key, value] : expected) {
            SCOPED_TRACE(key);
            ExpectStored(key, value);
        }
        PlayerPrefs::ResetRunState();
    }
    EXPECT_EQ(RowsOnDisk(StoreFile()), "9");
}

// A batch's writes reach the file together when the outermost batch ends;
// until then another reader of the file sees none of them, while this run
// reads them at once. A store closed inside a batch keeps none of them.
TEST_F(PlayerPrefsTest, ABatchCommitsItsWritesTogetherAtItsEnd) {
    PlayerPrefs::SetInt("before", 1);
    {
        PlayerPrefs::Batch outer;
        PlayerPrefs::SetInt("a", 1);
        {
            PlayerPrefs::Batch inner;
            PlayerPrefs::SetString("b", "2");
        }
        PlayerPrefs::DeleteKey("before");
        EXPECT_EQ(PlayerPrefs::GetString("b"), "2");
        EXPECT_EQ(QueryOne(StoreFile(), "SELECT group_concat(key) FROM prefs"), "before");
    }
    EXPECT_EQ(KeysOnDisk(StoreFile()), "a,b");

    {
        PlayerPrefs::Batch cut;
        PlayerPrefs::SetInt("lost", 1);
        PlayerPrefs::ResetRunState();
    }
    EXPECT_FALSE(PlayerPrefs::HasKey("lost"));
    PlayerPrefs::SetInt("after", 3);
    EXPECT_EQ(RowsOnDisk(StoreFile()), "3");
}

// --- Keys -------------------------------------------------------------------

// Keys that a LIKE pattern, a case-blind comparison or a prefix match would
// confuse with one another.
TEST_F(PlayerPrefsTest, DeleteKeyRemovesExactlyThatKeyAndPersists) {
    const std::string keys[] = {"a_b", "aXb", "A_B", "a%", "a_b ", "a_bc", "a"};
    for (const std::string& key : keys) PlayerPrefs::SetString(key, "v:" + key);

    PlayerPrefs::DeleteKey("a_b");
    PlayerPrefs::DeleteKey("a%");
    PlayerPrefs::DeleteKey("never set");  // harmless

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same run" : "reopened");
        EXPECT_FALSE(PlayerPrefs::HasKey("a_b"));
        EXPECT_FALSE(PlayerPrefs::HasKey("a%"));
        EXPECT_FALSE(PlayerPrefs::HasKey("never set"));
        for (const char* kept : {"aXb", "A_B", "a_b ", "a_bc", "a"}) {
            EXPECT_TRUE(PlayerPrefs::HasKey(kept)) << kept;
            EXPECT_EQ(PlayerPrefs::GetString(kept), std::string("v:") + kept);
        }
        PlayerPrefs::ResetRunState();
    }
}

TEST_F(PlayerPrefsTest, DeleteAllEmptiesTheStoreDurablyAndItStaysWritable) {
    PlayerPrefs::SetInt("one", 1);
    PlayerPrefs::SetFloat("two", 2.0f);
    PlayerPrefs::SetString("three", "3");
    PlayerPrefs::DeleteAll();
    for (const char* key : {"one", "two", "three"}) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;

    PlayerPrefs::SetInt("after", 5);
    PlayerPrefs::ResetRunState();
    for (const char* key : {"one", "two", "three"}) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(PlayerPrefs::GetInt("after"), 5);
}

// Keys and values come from outside (track and chord names, say): quotes,
// SQL and parameter syntax, odd unicode and control bytes must be stored as
// given and must not reach the SQL text.
TEST_F(PlayerPrefsTest, OddKeysAndValuesAreStoredLiterally) {
    const std::string odd[] = {
        "",
        " ",
        "trailing ",
        "it's",
        "\"double\"",
        "''",
        "'; DROP TABLE prefs; --",
        "x' OR '1'='1",
        "\"); DELETE FROM prefs; --",
        "%_*?[]",
        "?1",
        "?",
        ":name",
        "@name",
        "$name",
        "\\",
        "\\'",
        "tab\tnew\nline\rreturn",
        "\x1b[31mescape",
        "Гитара",
        "日本語のテキスト",
        "🎸🤘",
        "e\u0301",                   // combining accent
        "\u05e9\u05dc\u05d5\u05dd",  // right-to-left
        "\u202e\u200b\u200d",        // bidi override, zero-width
        "\xef\xbb\xbf"
        "bom",
        "\xef\xbf\xbf",  // U+FFFF, a noncharacter
        "\xff\xfe raw bytes",
        "Key",
        "key",
    };
    for (std::size_t i = 0; i < std::size(odd); ++i) {
        PlayerPrefs::SetString(odd[i], odd[(i + 1) % std::size(odd)]);
        PlayerPrefs::SetInt("int:" + odd[i], static_cast<int>(i));
    }
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same run" : "reopened");
        for (std::size_t i = 0; i < std::size(odd); ++i) {
            SCOPED_TRACE(testing::PrintToString(odd[i]));
            EXPECT_EQ(PlayerPrefs::GetString(odd[i], "<missing>"), odd[(i + 1) % std::size(odd)]);
            EXPECT_EQ(PlayerPrefs::GetInt("int:" + odd[i], -1), static_cast<int>(i));
        }
        PlayerPrefs::ResetRunState();
    }
    EXPECT_EQ(RowsOnDisk(StoreFile()), std::to_string(2 * std::size(odd)));

    for (const std::string& key : odd) PlayerPrefs::DeleteKey(key);
    PlayerPrefs::ResetRunState();
    EXPECT_EQ(RowsOnDisk(StoreFile()), std::to_string(std::size(odd)));
    EXPECT_FALSE(PlayerPrefs::HasKey("it's"));
    EXPECT_EQ(PlayerPrefs::GetInt("int:it's", -1), 3);
}

TEST_F(PlayerPrefsTest, KeysAndValuesMayHoldNulBytes) {
    const std::string withNul("a\0b", 3);
    const std::string otherNul("a\0c", 3);
    PlayerPrefs::SetString(withNul, std::string("x\0y", 3));
    PlayerPrefs::SetInt(otherNul, 2);
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::ResetRunState();
    EXPECT_EQ(PlayerPrefs::GetString(withNul), std::string("x\0y", 3));
    EXPECT_EQ(PlayerPrefs::GetInt(otherNul), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    PlayerPrefs::DeleteKey(withNul);
    EXPECT_FALSE(PlayerPrefs::HasKey(withNul));
    EXPECT_TRUE(PlayerPrefs::HasKey(otherNul));
}

// --- The file ---------------------------------------------------------------

TEST_F(PlayerPrefsTest, OpensLazilyInTheDataFolderOfTheTimeAfterReset) {
    EXPECT_TRUE(PlayerPrefs::Path().empty());
    EXPECT_FALSE(fs::exists(StoreFile()));

    PlayerPrefs::SetInt("where", 1);
    EXPECT_EQ(PlayerPrefs::Path(), StoreFile());
    EXPECT_TRUE(fs::exists(StoreFile()));

    testutil::TempDir other;
    Application::SetDataDirOverride(other.Path());
    EXPECT_EQ(PlayerPrefs::GetInt("where", -1), 1) << "the open store stays until Reset";
    PlayerPrefs::ResetRunState();
    EXPECT_EQ(PlayerPrefs::GetInt("where", -1), -1);
    EXPECT_EQ(PlayerPrefs::Path(), other / PlayerPrefs::FILE_NAME);
    PlayerPrefs::SetInt("where", 2);

    Application::SetDataDirOverride(dir.Path());
    PlayerPrefs::ResetRunState();
    EXPECT_EQ(PlayerPrefs::GetInt("where"), 1);
}

TEST_F(PlayerPrefsTest, OpenUsesTheGivenFileUntilReset) {
    PlayerPrefs::SetInt("file", 1);
    const fs::path custom = dir / "custom.db";
    EXPECT_TRUE(PlayerPrefs::Open(custom));
    EXPECT_EQ(PlayerPrefs::Path(), custom);
    EXPECT_FALSE(PlayerPrefs::HasKey("file"));
    PlayerPrefs::SetInt("file", 2);

    EXPECT_TRUE(PlayerPrefs::Open(custom));
    EXPECT_EQ(PlayerPrefs::GetInt("file"), 2);
    PlayerPrefs::ResetRunState();
    EXPECT_EQ(PlayerPrefs::GetInt("file"), 1);
    EXPECT_EQ(PlayerPrefs::Path(), StoreFile());
}

// The file is in WAL mode and has the schema the store checks on opening.
TEST_F(PlayerPrefsTest, StoreFileIsAWalDatabaseOfThisStore) {
    PlayerPrefs::SetInt("k", 1);
    EXPECT_EQ(QueryOne(StoreFile(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(QueryOne(StoreFile(), "SELECT kind || ':' || value FROM prefs WHERE key = 'k'"),
              "0:1");
}

// Rows the store would not write (edited by hand, or by a later build) are
// skipped with a log line naming the key; the other rows still load and the
// file is kept.
TEST_F(PlayerPrefsTest, RowsWithoutAValueOfTheirKindAreSkippedAndLogged) {
    PlayerPrefs::SetInt("good", 1);
    PlayerPrefs::SetString("text", "fine");
    PlayerPrefs::ResetRunState();
    Exec(StoreFile(),
         "INSERT INTO prefs (key, kind, value) VALUES"
         " ('int-as-text', 0, 'seven'), ('int-too-big', 0, 8589934592),"
         " ('float-as-text', 1, 'x'), ('string-as-int', 2, 5), ('int-null', 0, NULL)");

    Log::Capture log;
    EXPECT_EQ(PlayerPrefs::GetInt("good"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("text"), "fine");
    for (const char* bad :
         {"int-as-text", "int-too-big", "float-as-text", "string-as-int", "int-null"}) {
        EXPECT_FALSE(PlayerPrefs::HasKey(bad)) << bad;
        EXPECT_EQ(PlayerPrefs::GetInt(bad, -3), -3) << bad;
        EXPECT_TRUE(log.Contains({StoreFile().string(), bad, "skipped"})) << bad;
    }
    EXPECT_TRUE(Aside().empty());

    PlayerPrefs::SetInt("int-as-text", 9);  // a skipped row can be written again
    PlayerPrefs::ResetRunState();
    EXPECT_EQ(PlayerPrefs::GetInt("int-as-text"), 9);
}

}  // namespace
}  // namespace prefstest
