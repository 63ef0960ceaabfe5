/*
 * Starts helper programs, tests whether a program name leads to an executable file, and keeps the
 * clipboard text with an optional sink in front of it. StartProgram leaves the PATH search to
 * posix_spawnp, while ProgramExists walks PATH itself and starts nothing. The clipboard methods
 * share one function-local state object and take no lock around it.
 */
#include "platform/app/Launch.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/app/Log.h"

extern char** environ;

namespace platform {

namespace {

// A directory can pass access with X_OK, so the regular-file test is needed too. stat follows
// symbolic links: a link to an executable counts.
bool Executable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

struct ClipboardState {
    std::string last;
    std::function<bool(const std::string&)> sink;
};

ClipboardState& C() {
    static ClipboardState state;
    return state;
}

}  // namespace

bool StartProgram(const std::vector<std::string>& argv, std::string_view what) {
    if (argv.empty() || argv[0].empty()) {
        Log::Error(std::string(what) + ": no program to start");
        return false;
    }
#ifdef __EMSCRIPTEN__
    // WebAssembly starts no processes.
    Log::Error(std::string(what) + ": cannot start '" + argv[0] + "': no programs run here");
    return false;
#else
    // posix_spawnp takes writable C strings behind a null-terminated pointer array. The pointers
    // lead into `copies`, which must stay unchanged until the call returns.
    std::vector<std::string> copies = argv;
    std::vector<char*> pointers;
    for (std::string& arg : copies) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const std::string program = argv[0];
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message is made from rc, not errno.
    const int rc =
        ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, pointers.data(), environ);
    if (rc != 0) {
        Log::Error(std::string(what) + ": cannot start '" + program + "': " + std::strerror(rc));
        return false;
    }
    // The program may outlive the call by a long time (it can be the browser
    // itself); a detached thread waits for it so it never stays a zombie.
    try {
        // `what` is only a view and may be gone when the program ends, so the thread owns a copy.
        std::thread([pid, program, shown = std::string(what)] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0) {
                if (errno != EINTR) return;
            }
            // A program ended by a signal fails WIFEXITED and is not logged.
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                Log::Warning(shown + ": '" + program + "' exited with status " +
                             std::to_string(WEXITSTATUS(status)));
        }).detach();
    } catch (const std::system_error& e) {
        // The program is already running here, so the result stays true.
        Log::Warning(std::string(what) + ": cannot start a thread to reap '" + program +
                     "': " + e.what());
    }
    return true;
#endif
}

bool ProgramExists(std::string_view program) {
    if (program.empty()) return false;
    const std::string name(program);
    if (name.find('/') != std::string::npos) return Executable(name);
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    for (;;) {
        const std::size_t to = folders.find(':', from);
        std::string folder = folders.substr(from, to == std::string::npos ? to : to - from);
        // An empty PATH entry means the current folder: "/bin::/usr/bin" is searched as "/bin",
        // ".", "/usr/bin".
        if (folder.empty()) folder = ".";
        if (Executable(folder + "/" + name)) return true;
        if (to == std::string::npos) return false;
        from = to + 1;
    }
}

bool Clipboard::SetText(const std::string& text) {
    ClipboardState& c = C();
    // The sink is asked first, so a refused text leaves LastText as it was.
    if (c.sink && !c.sink(text)) {
        Log::Warning("the clipboard refused the text");
        return false;
    }
    c.last = text;
    return true;
}

const std::string& Clipboard::LastText() {
    return C().last;
}

void Clipboard::SetSink(std::function<bool(const std::string&)> sink) {
    C().sink = std::move(sink);
}

// The installed sink stays; only the remembered text goes.
void Clipboard::ResetRunState() {
    C().last.clear();
}

}  // namespace platform
