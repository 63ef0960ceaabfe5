/*
 * Checks the text the logger writes to stderr and the captures that can take its place. The tests
 * point the stderr descriptor at a file in a temporary directory, log, and read the file back, so
 * they judge the bytes that arrive there. Captures are checked for nesting: the innermost live one
 * gets the messages. The last test logs from several threads at once and looks for torn lines.
 */
#include "platform/app/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/TempDir.h"

namespace {

using platform::Log;

// Sends stderr to a file for the life of the object.
class StderrToFile {
  public:
    explicit StderrToFile(const std::filesystem::path& file) {
        // Text still buffered goes to the old target first; after the switch it would land in the
        // file.
        std::fflush(stderr);
        _saved = ::dup(STDERR_FILENO);
        FILE* f = std::fopen(file.c_str(), "w");
        ::dup2(::fileno(f), STDERR_FILENO);
        // Descriptor 2 now refers to the open file by itself, so closing the stream does not end
        // the redirection.
        std::fclose(f);
    }
    ~StderrToFile() {
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
    }

  private:
    // A duplicate of the earlier stderr, owned by this object and closed once it is back in place.
    int _saved;
};

TEST(LogTest, WritesOneLinePerMessageWithItsLevelAndTheTextAsGiven) {
    testutil::TempDir tmp;
    {
        StderrToFile redirect(tmp / "stderr");
        Log::Info("started");
        Log::Warning("Язык сменён на неизвестый, будет использован язык по умолчанию.");
        Log::Error("Не найден ключ локализации: [main_text]");
        Log::Error("");
    }
    EXPECT_EQ(testutil::ReadFile(tmp / "stderr"),
              "info: started\n"
              "warning: Язык сменён на неизвестый, будет использован язык по умолчанию.\n"
              "error: Не найден ключ локализации: [main_text]\n"
              "error: \n");
}

TEST(LogTest, CapturesNestAndRestoreTheSinkBefore) {
    testutil::TempDir tmp;
    // Declared after the directory, so stderr is restored before the directory is removed.
    StderrToFile redirect(tmp / "stderr");
    {
        Log::Capture outer;
        Log::Info("one");
        {
            Log::Capture inner;
            Log::Warning("two");
            ASSERT_EQ(inner.Lines().size(), 1u);
            EXPECT_EQ(inner.Lines()[0].level, Log::Level::Warning);
            EXPECT_EQ(inner.Lines()[0].text, "two");
        }
        Log::Error("three");
        std::vector<Log::Capture::Line> lines = outer.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].text, "one");
        EXPECT_EQ(lines[1].text, "three");
        EXPECT_TRUE(outer.Contains({"thr", "ee"}));
        EXPECT_FALSE(outer.Contains({"one", "three"}));  // all parts in one line
    }
    // With both captures gone this line reaches stderr, and it must be the only one there.
    Log::Info("four");
    EXPECT_EQ(testutil::ReadFile(tmp / "stderr"), "info: four\n");
}

TEST(LogThreaded, LinesFromManyThreadsNeverInterleave) {
    testutil::TempDir tmp;
    constexpr int THREADS = 4;
    constexpr int LINES = 300;
    {
        StderrToFile redirect(tmp / "stderr");
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([t] {
                std::string text(200, static_cast<char>('a' + t));
                for (int i = 0; i < LINES; ++i) Log::Info(text);
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    std::string all = testutil::ReadFile(tmp / "stderr");
    int lines = 0;
    for (std::size_t at = 0; at < all.size(); ++lines) {
        std::size_t end = all.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        std::string line = all.substr(at, end - at);
        // The prefix "info: " has 6 characters and the text 200, so a whole line has 206.
        ASSERT_EQ(line.size(), 206u) << line;
        EXPECT_EQ(line.substr(0, 6), "info: ");
        EXPECT_EQ(line.find_first_not_of(line[6], 6), std::string::npos) << line;
        at = end + 1;
    }
    EXPECT_EQ(lines, THREADS * LINES);
}

}  // namespace
