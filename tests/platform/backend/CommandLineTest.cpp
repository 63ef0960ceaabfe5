/*
 * Feeds argument lists, without a program name, to CommandLine::Parse and checks what comes back:
 * a parsed line when the arguments can be run, otherwise an error text. The first test covers
 * accepted input and the fields it fills, the second the refusals and the form of their messages.
 */
#include "platform/backend/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using platform::CommandLine;

TEST(CommandLineTest, ReadsTheHeadlessRunAndTheWindowedGame) {
    // Mixes the two ways of giving a value, as the next argument and after '='. A value with a
    // space stays whole.
    auto run = CommandLine::Parse({"--headless", "--script", "menu.txt", "--data-dir=/tmp/d",
                                   "--lang", "ru", "--audio-out", "out.wav", "--screenshot-dir",
                                   "shots", "--songs", "my songs"});
    ASSERT_TRUE(run.line) << run.error;
    EXPECT_TRUE(run.line->headless);
    EXPECT_EQ(run.line->script, "menu.txt");
    EXPECT_EQ(run.line->dataDir, "/tmp/d");
    EXPECT_EQ(run.line->language, "ru");
    EXPECT_EQ(run.line->audioOut, "out.wav");
    EXPECT_EQ(run.line->screenshotDir, "shots");
    EXPECT_EQ(run.line->songsDir, "my songs");

    auto game = CommandLine::Parse({"--lang=en", "--songs=/home/me/midi"});
    ASSERT_TRUE(game.line) << game.error;
    EXPECT_FALSE(game.line->headless);
    EXPECT_EQ(game.line->language, "en");
    EXPECT_EQ(game.line->songsDir, "/home/me/midi");
    EXPECT_TRUE(CommandLine::Parse({"--lang=en"}).line->songsDir.empty());
    EXPECT_TRUE(CommandLine::Parse({}).line.has_value());

    // Asking for help or the version runs nothing, whatever else is given.
    for (const char* ask : {"--help", "-h", "--version"}) {
        // "--headless" without a script is refused on its own, so being accepted here shows that
        // the request takes precedence.
        auto asked = CommandLine::Parse({ask, "--headless"});
        ASSERT_TRUE(asked.line) << ask << ": " << asked.error;
        EXPECT_EQ(asked.line->help, std::string(ask) != "--version");
        EXPECT_EQ(asked.line->version, std::string(ask) == "--version");
    }
}

TEST(CommandLineTest, RefusesWhatItCannotRun) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The last two cases guard the message itself: control bytes come out as visible text such as
    // \x1b, and a name of 5 << 20 = 5242880 characters is cut short.
    const Case cases[] = {
        {{"--fast"}, "unknown option '--fast'"},
        {{"--headless"}, "--headless needs --script FILE"},
        {{"--headless", "--script"}, "needs a value"},
        {{"--headless", "--script="}, "needs a value"},
        {{"--script", "a.txt"}, "--script is for --headless runs"},
        {{"--lang", "ru", "--lang", "en"}, "given twice"},
        {{"--headless=yes", "--script", "a"}, "takes no value"},
        {{"--version=2"}, "takes no value"},
        {{"--songs"}, "option '--songs' needs a value"},
        {{"--songs="}, "option '--songs' needs a value"},
        {{"--songs", "a", "--songs", "b"}, "given twice"},
        {{"--f\x1b[2J\x01"}, "unknown option '--f\\x1b[2J\\x01'"},
        {{"--" + std::string(5 << 20, 'x')}, "unknown option '--xxx"},
    };
    for (const Case& c : cases) {
        auto result = CommandLine::Parse(c.args);
        EXPECT_FALSE(result.line) << c.error;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error.substr(0, 100);
        // Holds for every refusal, however long the argument it quotes.
        EXPECT_LT(result.error.size(), 1000u);
    }
}

}  // namespace
