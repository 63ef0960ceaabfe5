/*
 * Sends a message to the installed sink or, when there is none, to stderr as one prefixed line.
 * One mutex guards the sink, the set of messages ErrorOnce remembers and the output itself.
 * Capture is built on SetSink: it installs a sink that stores lines under its own mutex, and puts
 * the earlier sink back when it ends, so nested captures must end in the reverse order of their
 * start.
 */
#include "platform/app/Log.h"

#include <unistd.h>

#include <cerrno>
#include <set>

namespace platform {

namespace {

// A function-local static is built on first use, so code that logs during static initialisation
// finds a ready mutex.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

// The messages ErrorOnce has written; guarded by LogMutex(). Capped so a
// stream of distinct faults cannot grow it without end.
constexpr std::size_t MAX_ONCE_MESSAGES = 4096;
std::set<std::string, std::less<>>& OnceMessages() {
    static std::set<std::string, std::less<>> messages;
    return messages;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

// write may take only part of the text, so the loop goes on from the first byte not yet written.
void WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere left to report it
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void Log::Info(std::string_view message) {
    Write(Level::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(Level::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(Level::Error, message);
}

std::string_view Log::LevelName(Level level) {
    switch (level) {
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "log";
}

void Log::ErrorOnce(std::string_view message) {
    {
        // The lock ends with this block because Write takes the same mutex, which is not
        // recursive.
        std::lock_guard lock(LogMutex());
        auto& seen = OnceMessages();
        if (seen.find(message) != seen.end()) return;
        // A full set is forgotten as a whole, so messages already seen may be written once more.
        if (seen.size() >= MAX_ONCE_MESSAGES) seen.clear();
        seen.emplace(message);
    }
    Write(Level::Error, message);
}

void Log::Write(Level level, std::string_view message) {
    std::lock_guard lock(LogMutex());
    if (CurrentSink()) {
        CurrentSink()(level, message);
        return;
    }
    std::string line;
    // 10 covers the longest prefix and the newline: "warning" is 7, ": " is 2, '\n' is 1.
    line.reserve(message.size() + 10);
    line.append(LevelName(level));
    line.append(": ");
    line.append(message);
    line.push_back('\n');
    WriteAll(STDERR_FILENO, line);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

Log::Capture::Capture() {
    {
        std::lock_guard lock(LogMutex());
        OnceMessages().clear();
    }
    _previous = SetSink([this](Level level, std::string_view text) {
        std::lock_guard lock(_mutex);
        _lines.push_back({level, std::string(text)});
    });
}

Log::Capture::~Capture() {
    // SetSink waits for the log's mutex, so no message is still being added to _lines when the
    // members go.
    SetSink(std::move(_previous));
}

std::vector<Log::Capture::Line> Log::Capture::Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}

bool Log::Capture::Contains(std::initializer_list<std::string_view> parts) const {
    std::lock_guard lock(_mutex);
    for (const Line& line : _lines) {
        bool all = true;
        for (std::string_view part : parts) {
            if (line.text.find(part) == std::string::npos) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

void Log::Capture::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

}  // namespace platform
