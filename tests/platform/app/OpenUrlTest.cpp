// Application::OpenURL starts a launcher process and reaps it on a thread of
// its own, hence "Threaded" in the suite name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/TempDir.h"
#include "support/FakeProgram.h"
#include "support/Wait.h"

namespace {

using platform::Application;
using platform::Log;
using testutil::TempDir;
namespace fs = std::filesystem;

class ApplicationUrlThreaded : public ::testing::Test {
  protected:
    // Each test gets a launcher of its own: the script in _tmp records its arguments, and NextCall
    // reads them back.
    void SetUp() override {
        Application::ResetRunState();
        Application::SetUrlLauncher(_launcher.Path().string());
    }
    void TearDown() override { Application::ResetRunState(); }

    // The arguments of the next launcher call, or nullopt when none comes.
    std::optional<std::vector<std::string>> NextCall() { return _launcher.NextCall(); }

    // The order of these two members matters: _launcher is built from _tmp, so _tmp has to be
    // declared first. It is also destroyed last, after the launcher.
    TempDir _tmp;
    testutil::FakeProgram _launcher{_tmp, "launcher.sh"};
};

// The children of this process: still running, and ended but not waited for.
struct Children {
    int running = 0;
    int zombies = 0;
};

// Walks /proc and counts each process whose parent is this one. It sees every child of the test
// process, not just launchers, so a child left by other code would be counted too.
Children OwnChildren() {
    Children children;
    const std::string self = std::to_string(::getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process can vanish between the listing and this read. ReadFile then returns an empty
        // string, no ')' is found and the entry is skipped.
        std::string stat = testutil::ReadFile(entry.path() / "stat");
        // The command name stands in parentheses and may itself hold spaces or ')', so the last
        // ')' is the one that ends it. In "12 (a) b) S 7 " it is at index 8, the state at 10 and
        // the parent's id starts at 12.
        std::size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size()) continue;
        char state = stat[close + 2];
        std::size_t ppidStart = close + 4;
        std::string ppid = stat.substr(ppidStart, stat.find(' ', ppidStart) - ppidStart);
        if (ppid != self) continue;
        ++(state == 'Z' ? children.zombies : children.running);
    }
    return children;
}

TEST_F(ApplicationUrlThreaded, RefusesAnythingButHttpHttpsAndFileWithoutStartingTheLauncher) {
    // The string with a NUL is built with its length, 20 + 1 + 6 = 27, since a plain literal would
    // end at the NUL and look like a valid URL.
    const std::string refused[] = {
        "",
        "javascript:alert(1)",
        "JavaScript:alert(document.cookie)",
        "ftp://example.org/file",
        "data:text/html,<b>x</b>",
        "relative/page.html",
        "//example.org/no-scheme",
        "www.example.org",
        "https:",
        "https://example.org/\nSecond-Line: x",
        "http://example.org/\r",
        "http://example.org/\x7f",
        "https://example.org/\xc2\x85next",
        std::string("https://example.org/\0hidden", 27),
        "-https://example.org",
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        Log::Capture log;
        EXPECT_FALSE(Application::OpenURL(url));
        EXPECT_TRUE(log.Contains({"OpenURL refused"}));
    }
    // An accepted URL serves as a marker: had a refused one started the launcher, its record would
    // show up here or in NoCalls.
    ASSERT_TRUE(Application::OpenURL("https://example.org/after"));
    auto call = NextCall();
    ASSERT_TRUE(call.has_value()) << "the launcher did not run";
    EXPECT_EQ(*call, (std::vector<std::string>{"https://example.org/after"}));
    EXPECT_TRUE(_launcher.NoCalls()) << "a refused URL reached the launcher";
}

TEST_F(ApplicationUrlThreaded, HandsTheUrlAsOneArgumentWithoutAShellAndReapsTheLauncher) {
    const std::string pwned = (_tmp / "pwned").string();
    // A shell would run the touch commands in the second URL and create the file checked below;
    // splitting at spaces would break the last one into several arguments.
    const std::string accepted[] = {
        "http://example.org/",
        "HTTPS://example.org/a b?q='x'&y=\"z\";$(touch " + pwned + ");`touch " + pwned + "`",
        "file:///tmp/some%20file.html",
        "Https://example.org/путь?-x --help",
    };
    for (const std::string& url : accepted) {
        SCOPED_TRACE(url);
        ASSERT_TRUE(Application::OpenURL(url));
        auto call = NextCall();
        ASSERT_TRUE(call.has_value()) << "the launcher did not run";
        EXPECT_EQ(*call, std::vector<std::string>{url});
    }
    EXPECT_FALSE(fs::exists(pwned));

    // A launcher may still be on its way out after writing its record; once
    // every one has ended, none may be left unreaped.
    Children left;
    // Reaping happens on other threads, so the count is polled. The last count stays in `left` for
    // the failure message.
    const bool gone = testutil::WaitUntil([&] {
        left = OwnChildren();
        return left.running + left.zombies == 0;
    });
    EXPECT_TRUE(gone) << left.zombies << " zombies, " << left.running << " still running";
}

TEST_F(ApplicationUrlThreaded, LauncherThatCannotStartIsReportedAsFailure) {
    // Replaces the launcher set in SetUp with a path at which nothing was written.
    Application::SetUrlLauncher((_tmp / "no-such-launcher").string());
    Log::Capture log;
    EXPECT_FALSE(Application::OpenURL("https://example.org/"));
    EXPECT_TRUE(log.Contains({"https://example.org/", "no-such-launcher"}));
}

}  // namespace
