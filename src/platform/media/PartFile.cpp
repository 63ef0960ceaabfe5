/*
 * Creates a uniquely named hidden file in the target's own folder with mkstemp, then widens its
 * permissions to what the process's umask allows.
 */
#include "platform/media/PartFile.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace platform {

int PartFile::Create(const std::filesystem::path& target, std::filesystem::path& temporary,
                     std::string& reason) {
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // mkstemp fills in the X's in place, so this string then holds the real path.
    std::string pattern = (folder / ("." + target.filename().string() + ".part-XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    temporary = pattern;
    // mkstemp makes the file private; the finished one gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return fd;
}

}  // namespace platform
