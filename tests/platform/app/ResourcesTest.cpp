/*
 * Checks how assets are looked up by name below a root folder, and what is logged when that fails.
 * The fixture builds a small tree in a temporary directory, with one file beside the root, and
 * makes the tree the root that Resources uses. That root is static state, so it is cleared after
 * each test. Text, Bytes and Find are all driven with names that exist, are missing or must be
 * refused.
 */
#include "platform/app/Resources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/app/Log.h"
#include "platform/app/TempDir.h"

namespace {

using platform::Log;
using platform::Resources;

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Lies one level above the root, where "../secret" would find it if the step up were
        // followed.
        _tmp.Write("secret.txt", "outside the root");
        _tmp.Write("root/Localization.xml", "<root><a EN=\"A\"/></root>");
        // The length 9 is given because the data holds three NULs; without it the string would end
        // after "MThd".
        _tmp.Write("root/songs/Minuet.mid", std::string("MThd\0\0\0\x06\xff", 9));
        _tmp.Write("root/songs/Rock 70's Riff.mid", "riff");
        _tmp.Write("root/songs/Mr. Blue.mid", "blue");
        _tmp.Write("root/samples/acoustic/40.wav", "wav");
        _tmp.Write("root/samples/acoustic/40.ogg", "ogg");
        _tmp.Write("root/samples/acoustic/40.flac", "flac");
        _tmp.Write("root/exact", "no extension");
        _tmp.Write("root/exact.txt", "with extension");
        _tmp.Write("root/a.b.c", "two dots");
        _tmp.Write("root/..x.txt", "dots in a file name");
        _tmp.Write("root/folder.d/inner.txt", "inner");
        Resources::SetRoot(_tmp / "root");
    }
    void TearDown() override { Resources::SetRoot({}); }

    testutil::TempDir _tmp;
};

TEST_F(ResourcesTest, FindsAssetsByPathWithOrWithoutTheirExtension) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
    };
    // For a.b.c only the last extension may be left out, so "a.b" finds it and "a" does not. An
    // extension has to be whole or absent: "songs/Minuet.mi" finds nothing.
    const Case cases[] = {
        {"Localization", "<root><a EN=\"A\"/></root>"},
        {"Localization.xml", "<root><a EN=\"A\"/></root>"},
        {"songs/Rock 70's Riff", "riff"},
        {"songs/Mr. Blue", "blue"},       // a dot that is not an extension
        {"samples/acoustic/40", "flac"},  // ties: the first file name byte by byte
        {"samples/acoustic/40.wav", "wav"},
        {"exact", "no extension"},  // an exact file wins
        {"exact.txt", "with extension"},
        {"a.b", "two dots"},  // the name before the last dot
        {"a", std::nullopt},
        {"..x", "dots in a file name"},
        {"folder", std::nullopt},  // folders are not assets
        {"folder.d/inner", "inner"},
        {"localization", std::nullopt},  // names are case-sensitive
        {"songs/Minuet.mi", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        EXPECT_EQ(Resources::Text(c.name), c.text);
        if (!c.text) {
            EXPECT_TRUE(log.Contains({c.name, "not found"}));
        }
    }
    EXPECT_EQ(Resources::Bytes("songs/Minuet"),
              (std::vector<std::uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0xff}));
    EXPECT_EQ(Resources::Find("songs/Minuet"), _tmp / "root" / "songs" / "Minuet.mid");
}

TEST_F(ResourcesTest, RefusesNamesThatLeaveTheRoot) {
    // A ".." step is refused even where the path would end inside the root, as in
    // "songs/../Localization". The last name has length 17 to keep its NUL: 12 characters, the
    // NUL, then ".xml".
    const std::string refused[] = {
        "",
        (_tmp / "secret.txt").string(),
        "/secret",
        "../secret",
        "..",
        "songs/../../secret",
        "songs/../Localization",
        "songs/..",
        std::string("Localization\0.xml", 17),
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        Log::Capture log;
        EXPECT_EQ(Resources::Text(name), std::nullopt);
        EXPECT_EQ(Resources::Bytes(name), std::nullopt);
        EXPECT_EQ(Resources::Find(name), std::nullopt);
        EXPECT_TRUE(log.Contains({"refused"}));
    }
}

TEST_F(ResourcesTest, MissingAssetIsLoggedWithItsNameAndTheRoot) {
    Log::Capture log;
    EXPECT_EQ(Resources::Bytes("samples/bass/28"), std::nullopt);
    EXPECT_TRUE(log.Contains({"samples/bass/28", "not found", (_tmp / "root").string()}));
    // Asked for again (a picture or a sound on every frame): one line for it.
    for (int frame = 0; frame < 60; ++frame)
        EXPECT_EQ(Resources::Text("samples/bass/28"), std::nullopt);
    // One miss through Bytes and 60 through Text share a single line, so the record of reported
    // names spans both calls.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(Resources::Bytes("samples/bass/29"), std::nullopt);
    EXPECT_EQ(log.Lines().size(), 2u);
}

}  // namespace
