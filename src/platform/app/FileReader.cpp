#include "platform/app/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::string SizeText(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20)) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

template <class Buffer>
std::string ReadInto(const std::filesystem::path& path, Buffer& out, std::size_t limit) {
    out.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below like any other file that is not regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    const auto stated = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    const std::string tooLarge = "larger than the limit of " + SizeText(limit);
    if (stated > limit) return tooLarge;
    // The size may change while the file is read: the limit holds whatever
    // the file does, and one byte past it shows a file that grew beyond it.
    out.resize(std::min(stated, limit) + 1);
    std::size_t used = 0;
    while (true) {
        if (used == out.size()) {
            if (used > limit) {
                out.clear();
                return tooLarge;
            }
            out.resize(std::min(limit + 1, std::max<std::size_t>(4096, used * 2)));
        }
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string fault = std::strerror(errno);
            out.clear();
            return fault;
        }
        used += static_cast<std::size_t>(n);
    }
    if (used > limit) {
        out.clear();
        return tooLarge;
    }
    out.resize(used);
    return {};
}

}  // namespace

std::string FileReader::Read(const std::filesystem::path& path, std::string& out,
                             std::size_t limit) {
    return ReadInto(path, out, limit);
}

std::string FileReader::Read(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                             std::size_t limit) {
    return ReadInto(path, out, limit);
}

}  // namespace platform
