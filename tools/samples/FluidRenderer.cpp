/*
 * Runs the synthesizer as a child process, waits for it, and judges success by its exit status and
 * the file it leaves. Each call keeps its process state in locals, so concurrent calls are
 * independent as long as their WAV paths differ.
 */
#include "FluidRenderer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace samples {

bool FluidRenderer::Render(const std::filesystem::path& midi, const std::filesystem::path& wav,
                           std::string& error) const {
    std::error_code ec;
    // An old file at this path would otherwise satisfy the output check at the end even if this
    // run wrote nothing.
    std::filesystem::remove(wav, ec);

    const std::string rate = std::to_string(_rate);
    std::vector<std::string> args = {_program,
                                     "-n",
                                     "-i",
                                     "-q",
                                     "-R",
                                     "0",
                                     "-C",
                                     "0",
                                     "-r",
                                     rate,
                                     "-O",
                                     "float",
                                     "-T",
                                     "wav",
                                     "-F",
                                     wav.string(),
                                     _soundFont.string(),
                                     midi.string()};
    // These pointers refer to the strings in args, which must stay alive and unchanged until the
    // spawn. The array must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its banner and progress lines are of no use here.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Standard error is not redirected, so the child's messages there still appear.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawnResult =
        posix_spawnp(&pid, _program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno.
    if (spawnResult != 0) {
        error = "cannot start " + _program + ": " + std::strerror(spawnResult);
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait while the child is still running, so EINTR means wait again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("waitpid: ") + std::strerror(errno);
            return false;
        }
    }
    // A child killed by a signal fails the first test. The message shows the raw wait status, not
    // the exit code: on Linux, exit code 1 appears as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error =
            _program + " failed on " + midi.string() + " (status " + std::to_string(status) + ")";
        return false;
    }
    if (!std::filesystem::exists(wav, ec) || std::filesystem::file_size(wav, ec) == 0) {
        error = _program + " wrote no audio for " + midi.string();
        return false;
    }
    return true;
}

}  // namespace samples
