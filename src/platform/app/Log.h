// The diagnostic log: one line per message on stderr, prefixed with its level
// ("info: ", "warning: ", "error: "). Messages are UTF-8 and are written as
// given (some callers log in Russian); a newline is added after each.
//
// Any thread may log except the audio thread, which never does: a call takes a
// mutex and writes the whole line with one write to stderr, so lines from
// different threads never interleave.
#pragma once

#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Log {
  public:
    enum class Level { Info, Warning, Error };

    // Receives every message instead of stderr while installed. Called with
    // the log's mutex held, so it must not log itself.
    using Sink = std::function<void(Level, std::string_view)>;

    // any thread
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(Level level, std::string_view message);
    // Error(message) the first time this exact message is given in the run
    // (since the last Capture began); a repeat is dropped. For faults met again
    // at every use, such as a missing asset asked for on every frame.
    static void ErrorOnce(std::string_view message);

    // Installs `sink` (an empty function restores stderr) and returns the
    // sink that was installed before. any thread
    static Sink SetSink(Sink sink);

    // "info", "warning" or "error".
    static std::string_view LevelName(Level level);

    // Collects every message written while it lives, in order, instead of
    // printing it; the sink installed before is put back on destruction.
    // Messages given to ErrorOnce before it began may appear again.
    // Captures nest (the innermost one receives). Made and destroyed on one
    // thread; Lines() and Contains() may be read from any thread.
    class Capture {
      public:
        struct Line {
            Level level;
            std::string text;
        };

        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        std::vector<Line> Lines() const;
        // True when some captured message contains every one of `parts`.
        bool Contains(std::initializer_list<std::string_view> parts) const;
        void Clear();

      private:
        mutable std::mutex _mutex;
        std::vector<Line> _lines;
        Sink _previous;
    };
};

}  // namespace platform
