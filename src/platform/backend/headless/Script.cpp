/*
 * Turns the text of a script into a list of typed commands, or into one error for the first line
 * that cannot be read. Parse walks the lines and hands each one that is neither blank nor a
 * comment to ParseCommand, which splits it into words, chooses the command by its first word and
 * checks the rest with small helpers. A helper that refuses a word throws a Fault, and Parse turns
 * it into the result's error. The whole script is checked before the caller gets any command, and
 * no state outlives a call.
 */
#include "platform/backend/headless/Script.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/app/Printable.h"
#include "platform/app/TextLines.h"

namespace platform::script {

namespace {

// Holds only the reason; the helpers do not know which line they are on, so Parse adds the number
// and text when it catches this.
struct Fault {
    std::string message;
};

// A line's words (a word in double quotes may hold spaces), where each one
// starts in the line (an unquoted TEXT is the rest of the line from there)
// and whether it was quoted.
struct Words {
    std::vector<std::string> words;
    std::vector<std::size_t> starts;
    std::vector<bool> quoted;
};

// The three vectors grow together, one entry per word. For a quoted word the start is that of its
// opening quote, and "" still counts as a word, an empty one.
Words Split(std::string_view line) {
    Words out;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        out.starts.push_back(i);
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash escapes only a quote or another backslash; before anything else it
                // stays as written, so "a\n" is a, backslash, n.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word.push_back(line[i++]);
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word.push_back(c);
                }
            }
            if (!closed) throw Fault{"a quote is not closed"};
            // Refuses "a"b, which could otherwise be read as one word or as two.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t')
                throw Fault{"a closing quote must end its word"};
            out.quoted.push_back(true);
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word.push_back(line[i++]);
            out.quoted.push_back(false);
        }
        out.words.push_back(std::move(word));
    }
    return out;
}

std::string Quoted(const std::string& word) {
    return "'" + Printable(word) + "'";
}

// %g drops trailing zeros and keeps six significant digits, enough to show the bounds used here in
// full: 86400 and 100000.
std::string Shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A number within [low, high].
double Number(const std::string& word, const char* what, double low, double high) {
    double value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character that does not fit, so the end check is what refuses
    // "1.5s". It also accepts "inf" and "nan"; NaN would slip through the range test below, since
    // both comparisons are false for it.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        throw Fault{std::string(what) + " must be a number, not " + Quoted(word)};
    if (value < low || value > high)
        throw Fault{std::string(what) + " must be from " + Shown(low) + " to " + Shown(high) +
                    ", not " + Quoted(word)};
    return value;
}

// Whole numbers only: "1.5" stops at the point and is refused, and a value too large for an int
// comes back as an error in ec.
int Finger(const std::string& word) {
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < 0 || value > MAX_FINGER)
        throw Fault{"a finger ID must be a whole number from 0 to " + std::to_string(MAX_FINGER) +
                    ", not " + Quoted(word)};
    return value;
}

// The count includes the command word itself, so "tap X Y" is 3.
void Expect(const Words& w, std::size_t count, const char* usage) {
    if (w.words.size() != count) throw Fault{std::string("usage: ") + usage};
}

// Reads two words without a bounds check, so the caller must have called Expect first. Braces
// evaluate left to right, so a bad X is reported before a bad Y.
Vec2 Point(const Words& w, std::size_t at) {
    return {static_cast<float>(Number(w.words[at], "X", -MAX_COORDINATE, MAX_COORDINATE)),
            static_cast<float>(Number(w.words[at + 1], "Y", -MAX_COORDINATE, MAX_COORDINATE))};
}

std::string ScreenshotName(const std::string& name) {
    const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    // The png test comes first and needs more than four characters, so front() is never called on
    // an empty name.
    if (!png || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.front() == '.')
        throw Fault{"a screenshot name is a plain file name ending in .png, not " + Quoted(name)};
    // Unsigned, so that bytes of 0x80 and above, as in UTF-8 names, do not turn negative and count
    // as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) throw Fault{"a screenshot name holds a control character"};
    return name;
}

// The line must hold at least one word, as words[0] is read unchecked; Parse sees to that by
// skipping blank lines.
Command ParseCommand(std::string_view line) {
    Words w = Split(line);
    const std::string& verb = w.words[0];
    if (verb == "wait") {
        Expect(w, 2, "wait SECONDS");
        return Wait{Number(w.words[1], "SECONDS", 0.0, MAX_SECONDS)};
    }
    if (verb == "tap") {
        Expect(w, 3, "tap X Y");
        return Tap{Point(w, 1)};
    }
    if (verb == "tap-object") {
        Expect(w, 2, "tap-object PATH");
        return TapObject{w.words[1]};
    }
    if (verb == "swipe") {
        Expect(w, 6, "swipe X1 Y1 X2 Y2 SECONDS");
        const double s = Number(w.words[5], "SECONDS", 0.0, MAX_SECONDS);
        // Number's bounds are inclusive and let 0 through, so it is refused here.
        if (s <= 0) throw Fault{"a swipe must last more than 0 seconds"};
        return Swipe{Point(w, 1), Point(w, 3), s};
    }
    if (verb == "down" || verb == "move") {
        Expect(w, 4, verb == "down" ? "down ID X Y" : "move ID X Y");
        if (verb == "down") return Down{Finger(w.words[1]), Point(w, 2)};
        return Move{Finger(w.words[1]), Point(w, 2)};
    }
    if (verb == "up") {
        Expect(w, 2, "up ID");
        return Up{Finger(w.words[1])};
    }
    if (verb == "key") {
        if (w.words.size() != 2 || w.words[1] != "back") throw Fault{"usage: key back"};
        return BackKey{};
    }
    if (verb == "focus") {
        if (w.words.size() != 2 || (w.words[1] != "lost" && w.words[1] != "gained"))
            throw Fault{"usage: focus lost|gained"};
        return Focus{w.words[1] == "gained"};
    }
    if (verb == "pause") {
        if (w.words.size() != 2 || (w.words[1] != "on" && w.words[1] != "off"))
            throw Fault{"usage: pause on|off"};
        return Pause{w.words[1] == "on"};
    }
    if (verb == "screenshot") {
        Expect(w, 2, "screenshot NAME.png");
        return Screenshot{ScreenshotName(w.words[1])};
    }
    if (verb == "expect-active" || verb == "expect-inactive") {
        Expect(w, 2, verb == "expect-active" ? "expect-active PATH" : "expect-inactive PATH");
        return ExpectActive{w.words[1], verb == "expect-active"};
    }
    if (verb == "expect-text") {
        if (w.words.size() < 3) throw Fault{"usage: expect-text PATH TEXT"};
        // Quoted text is taken with its escapes undone and nothing may follow it; "" expects an
        // empty text.
        if (w.quoted[2]) {
            Expect(w, 3, "expect-text PATH \"TEXT\"");
            return ExpectText{w.words[1], w.words[2]};
        }
        // Cut from the line rather than joined from the words, so runs of spaces inside the text
        // survive: "expect-text A  one  two" gives "one  two".
        std::string_view rest = line.substr(w.starts[2]);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
        return ExpectText{w.words[1], std::string(rest)};
    }
    if (verb == "ads") {
        static constexpr const char* USAGE =
            "usage: ads banner|interstitial|rewarded|all fill|no-fill|offline";
        if (w.words.size() != 3) throw Fault{USAGE};
        const std::string& kind = w.words[1];
        const std::string& fill = w.words[2];
        // Both fields are set before the return, since a word outside the two lists throws.
        Ads ads{};
        if (kind == "banner") {
            ads.kind = AdsKind::Banner;
        } else if (kind == "interstitial") {
            ads.kind = AdsKind::Interstitial;
        } else if (kind == "rewarded") {
            ads.kind = AdsKind::Rewarded;
        } else if (kind == "all") {
            ads.kind = AdsKind::All;
        } else {
            throw Fault{USAGE};
        }
        if (fill == "fill") {
            ads.fill = AdsFill::Fill;
        } else if (fill == "no-fill") {
            ads.fill = AdsFill::NoFill;
        } else if (fill == "offline") {
            ads.fill = AdsFill::Offline;
        } else {
            throw Fault{USAGE};
        }
        return ads;
    }
    throw Fault{"unknown command " + Quoted(verb)};
}

}  // namespace

// The result owns copies of its text, so it may outlive the source.
Parsed Parse(std::string_view source) {
    Parsed out;
    TextLines lines(source);
    for (std::string_view raw; lines.Next(raw);) {
        const int number = lines.Number();
        std::size_t first = raw.find_first_not_of(" \t");
        // The npos test must come first, as raw[first] would otherwise read out of range.
        if (first == std::string_view::npos || raw[first] == '#') continue;
        std::string_view line = raw.substr(first);
        try {
            out.lines.push_back(Line{number, std::string(line), ParseCommand(line)});
        } catch (const Fault& fault) {
            out.error = ParseError{number, Printable(line), fault.message};
            // Drops the commands already read, so a script with an error yields none to run.
            out.lines.clear();
            return out;
        }
    }
    return out;
}

}  // namespace platform::script
