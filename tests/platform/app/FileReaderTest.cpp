#include "platform/app/FileReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/app/TempDir.h"

namespace {

using platform::FileReader;

// Only regular files within the limit are read; the rest are refused at once
// (a FIFO without a writer would otherwise block, /dev/zero never ends).
TEST(FileReaderTest, ReadsRegularFilesWithinTheLimitOnly) {
    testutil::TempDir tmp;
    const auto ten = tmp.Write("ten", "0123456789");
    const auto fifo = tmp / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        std::size_t limit;
        const char* fault;  // empty: read
    } cases[] = {
        {ten, 10, ""},
        {ten, 9, "larger than the limit of 9 bytes"},
        {tmp.Path(), 100, "folder"},
        {"/dev/zero", 100, "not a regular file"},
        {fifo, 100, "not a regular file"},
        {tmp / "missing", 100, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string() + " " + std::to_string(c.limit));
        std::string out = "stale";
        const std::string fault = FileReader::Read(c.path, out, c.limit);
        if (*c.fault == '\0') {
            EXPECT_EQ(fault, "");
            EXPECT_EQ(out, "0123456789");
        } else {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
            EXPECT_EQ(out, "");
        }
    }
}

}  // namespace
