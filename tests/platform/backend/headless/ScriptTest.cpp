/*
 * Checks the script parser through its single entry point, which turns a whole text either into
 * numbered lines, each holding one command of a variant, or into an error with a line number, the
 * echoed line and a message. The first test reads back a script of valid commands, the second runs
 * a table of bad lines, and the last looks at how odd or huge input is echoed. The parser is
 * handed strings only, so no scene or engine state is involved.
 */
#include "platform/backend/headless/Script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::script;

TEST(ScriptTest, ParsesEveryCommandAndSkipsCommentsAndBlankLines) {
    const Parsed parsed = Parse(
        "# a run\n"
        "\n"
        "wait 0.5\n"
        "  tap 640 360\r\n"
        "tap-object \"Menu/PLAY NOW\"\n"
        "swipe 100 200 100 600 0.25\n"
        "down 1 10.5 20\n"
        "move 1 30 40\n"
        "up 1\n"
        "key back\n"
        "focus lost\n"
        "pause off\n"
        "screenshot menu.png\n"
        "expect-active Game/Strings\n"
        "expect-inactive Menu\n"
        "expect-text Game/Toast/Label Failed to save the record.  \n"
        "expect-text Title \"say \\\"hi\\\"\"\n");
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    ASSERT_EQ(parsed.lines.size(), 15u);
    EXPECT_EQ(parsed.lines[0].number, 3);
    EXPECT_EQ(std::get<Wait>(parsed.lines[0].command).seconds, 0.5);
    EXPECT_EQ(std::get<Tap>(parsed.lines[1].command).at, (platform::Vec2{640, 360}));
    // The kept text has lost its two leading spaces and the carriage return, so a script with CRLF
    // line ends parses alike.
    EXPECT_EQ(parsed.lines[1].text, "tap 640 360");
    EXPECT_EQ(std::get<TapObject>(parsed.lines[2].command).path, "Menu/PLAY NOW");
    const auto& swipe = std::get<Swipe>(parsed.lines[3].command);
    EXPECT_EQ(swipe.to, (platform::Vec2{100, 600}));
    EXPECT_EQ(swipe.seconds, 0.25);
    EXPECT_EQ(std::get<Down>(parsed.lines[4].command).at, (platform::Vec2{10.5f, 20}));
    EXPECT_EQ(std::get<Move>(parsed.lines[5].command).finger, 1);
    EXPECT_EQ(std::get<Up>(parsed.lines[6].command).finger, 1);
    EXPECT_TRUE(std::holds_alternative<BackKey>(parsed.lines[7].command));
    EXPECT_FALSE(std::get<Focus>(parsed.lines[8].command).gained);
    EXPECT_FALSE(std::get<Pause>(parsed.lines[9].command).paused);
    EXPECT_EQ(std::get<Screenshot>(parsed.lines[10].command).name, "menu.png");
    // Both expect-active and expect-inactive give this one type; only the flag tells them apart.
    EXPECT_TRUE(std::get<ExpectActive>(parsed.lines[11].command).active);
    EXPECT_FALSE(std::get<ExpectActive>(parsed.lines[12].command).active);
    // Unquoted text runs to the end of the line: inner spaces stay, the two trailing ones go.
    // Quoted text, as in the next check, loses its outer quotes and has \" turned into a plain
    // quote.
    EXPECT_EQ(std::get<ExpectText>(parsed.lines[13].command).text, "Failed to save the record.");
    EXPECT_EQ(std::get<ExpectText>(parsed.lines[14].command).text, "say \"hi\"");
}

TEST(ScriptTest, TheFirstBadLineIsNamedWithItsFault) {
    struct Case {
        const char* line;
        const char* fault;
    };
    // Each fault is a fragment to be found in the message. Note the two kinds of huge number:
    // 1e300 fits a double and fails the range check, while 1e999 overflows one and is refused as
    // not a number, like inf and nan.
    const Case cases[] = {
        {"jump 1", "unknown command 'jump'"},
        {"wait", "usage: wait SECONDS"},
        {"wait soon", "SECONDS must be a number, not 'soon'"},
        {"wait -1", "from 0 to 86400"},
        {"wait 1e300", "from 0 to 86400"},
        {"wait 86400.5", "from 0 to 86400"},
        {"wait inf", "must be a number"},
        {"swipe 1 1 2 2 1e7", "from 0 to 86400"},
        {"tap 1e300 2", "X must be from"},
        {"move 1 0 -1e6", "Y must be from"},
        {"down 1001 0 0", "finger ID"},
        {"wait nan", "must be a number"},
        {"tap 1", "usage: tap X Y"},
        {"tap 1 2 3", "usage: tap X Y"},
        {"tap 1e999 2", "X must be a number"},
        {"swipe 0 0 1 1 0", "more than 0 seconds"},
        {"down -1 0 0", "finger ID"},
        {"up 1.5", "finger ID"},
        {"key home", "usage: key back"},
        {"focus maybe", "usage: focus lost|gained"},
        {"pause", "usage: pause on|off"},
        {"screenshot ../evil.png", "plain file name"},
        {"screenshot shots/a.png", "plain file name"},
        {"screenshot .png", "plain file name"},
        {"screenshot a.jpg", "plain file name"},
        {"expect-text Title", "usage: expect-text PATH TEXT"},
        {"expect-active \"Menu", "a quote is not closed"},
        {"expect-active \"Menu\"x", "closing quote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line is the third, after a valid command and a comment. The valid first line
        // must not survive in the result: an error leaves no commands at all, so a script cannot
        // be half run.
        const Parsed parsed = Parse(std::string("wait 1\n# fine\n") + c.line + "\nwait 1\n");
        ASSERT_TRUE(parsed.error);
        EXPECT_EQ(parsed.error->line, 3);
        EXPECT_EQ(parsed.error->text, c.line);
        EXPECT_NE(parsed.error->message.find(c.fault), std::string::npos) << parsed.error->message;
        EXPECT_TRUE(parsed.lines.empty());
    }
}

// An echoed line or word cannot carry control bytes to a terminal or flood
// it: they are escaped and long input is cut.
TEST(ScriptTest, AFaultEchoesItsInputPrintable) {
    const Parsed control = Parse("jump\x1b[2J\x07 now\n");
    ASSERT_TRUE(control.error);
    EXPECT_EQ(control.error->text, "jump\\x1b[2J\\x07 now");
    // The message quotes only the command word, which ends at the space, so "now" appears in the
    // echoed line but not here.
    EXPECT_EQ(control.error->message, "unknown command 'jump\\x1b[2J\\x07'");

    // 5 << 20 makes 5,242,880 digits. The bound below is on line and message together, so both
    // must be cut.
    const Parsed huge = Parse("wait " + std::string(5 << 20, '9') + "\n");
    ASSERT_TRUE(huge.error);
    EXPECT_LT(huge.error->text.size() + huge.error->message.size(), 1000u);
    EXPECT_EQ(huge.error->text.substr(huge.error->text.size() - 3), "...");
}

}  // namespace
