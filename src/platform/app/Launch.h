// Starting helper programs of the desktop (the browser, the file manager, a
// mail client) and the clipboard they share with the game.
//
// A program is started directly, never through a shell: each argument
// reaches it as one argv entry, whatever it holds. main thread unless marked
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts argv[0] (found on PATH when it holds no '/') with argv[1…] and
// returns at once; a detached thread reaps the process when it ends and logs
// a non-zero exit status. `what` names the request in log lines. False, with
// a log line, when argv is empty or the program could not be started.
bool StartProgram(const std::vector<std::string>& argv, std::string_view what);

// True when `program` can be started: a path with '/' to an executable
// file, or a name found executable in one of PATH's folders.
bool ProgramExists(std::string_view program);

// The text clipboard. Without a window (headless runs, tests) the text is
// only kept here; the windowed back end installs the desktop's clipboard.
class Clipboard {
  public:
    Clipboard() = delete;
    // Puts `text` on the clipboard; false, with a log line, when the
    // desktop refused it.
    static bool SetText(const std::string& text);
    // The last text put on the clipboard through SetText.
    static const std::string& LastText();
    // The desktop's clipboard: returns false when it refused the text. An
    // empty function goes back to keeping the text only.
    static void SetSink(std::function<bool(const std::string&)> sink);
    static void ResetRunState();
};

}  // namespace platform
