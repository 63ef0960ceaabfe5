// The scripts of headless runs: one command a line; a line whose first
// character other than a blank is '#' is a comment.
//
//   wait SECONDS                 run frames for that long
//   tap X Y                      press and release at a point (reference units)
//   tap-object PATH              press and release on the middle of an object
//   swipe X1 Y1 X2 Y2 SECONDS    one finger slides in a straight line
//   down ID X Y / move ID X Y / up ID    a raw pointer; ID names a finger
//   key back                     press and release the back key
//   focus lost|gained            the window loses or gains focus
//   pause on|off                 the application is paused or resumed
//   screenshot NAME.png          the current frame, into the screenshot folder
//   expect-active PATH / expect-inactive PATH / expect-text PATH TEXT
//   ads banner|interstitial|rewarded|all fill|no-fill|offline
//                                what the ads SDK's loads of that kind end in
//                                from now on
//
// Reference units are those of the 1280 × 720 reference screen: x to the
// right, y down, origin top left. A PATH is the '/'-separated names of
// objects from the scene root; a PATH or TEXT holding spaces is written in
// double quotes ("\"" and "\\" escape a quote and a backslash); an unquoted
// TEXT is the rest of the line. A screenshot NAME is a plain file name
// ending in .png (no folders).
//
// Numbers are bounded: SECONDS of a wait from 0, of a swipe above 0, both up
// to MAX_SECONDS (a day of virtual time); X and Y within ±MAX_COORDINATE; a
// finger ID from 0 to MAX_FINGER; NaN and infinities are refused. A refused
// line is a parse error naming the line; the line and the words quoted in
// messages are made printable (control bytes escaped, long input cut).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/math/Vector.h"

namespace platform::script {

constexpr double MAX_SECONDS = 24.0 * 60.0 * 60.0;
constexpr double MAX_COORDINATE = 100000.0;
constexpr int MAX_FINGER = 1000;

struct Wait {
    double seconds;
};
struct Tap {
    Vec2 at;
};
struct TapObject {
    std::string path;
};
struct Swipe {
    Vec2 from;
    Vec2 to;
    double seconds;
};
struct Down {
    int finger;
    Vec2 at;
};
struct Move {
    int finger;
    Vec2 at;
};
struct Up {
    int finger;
};
struct BackKey {};
struct Focus {
    bool gained;
};
struct Pause {
    bool paused;
};
struct Screenshot {
    std::string name;
};
struct ExpectActive {
    std::string path;
    bool active;
};
struct ExpectText {
    std::string path;
    std::string text;
};
// The ad kinds an `ads` line sets.
enum class AdsKind { Banner, Interstitial, Rewarded, All };
enum class AdsFill { Fill, NoFill, Offline };
struct Ads {
    AdsKind kind;
    AdsFill fill;
};

using Command = std::variant<Wait, Tap, TapObject, Swipe, Down, Move, Up, BackKey, Focus, Pause,
                             Screenshot, ExpectActive, ExpectText, Ads>;

struct Line {
    int number;        // 1-based
    std::string text;  // as written, for messages
    Command command;
};

struct ParseError {
    int line;
    std::string text;  // the line, made printable for a message
    std::string message;
};

// The commands of a whole script, or the first line that is not one.
struct Parsed {
    std::vector<Line> lines;
    std::optional<ParseError> error;
};

Parsed Parse(std::string_view source);

}  // namespace platform::script
