// Reads a whole outside file into memory, safely: only a regular file is
// read (a folder, a device such as /dev/zero, a FIFO or a socket is refused
// without blocking on it), and never more than a limit the caller sets, so a
// file that grows or lies about its size cannot exhaust memory.
//
// any thread
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class FileReader {
  public:
    // Large enough for any song, clip, picture, font or script of the game.
    static constexpr std::size_t DEFAULT_LIMIT = std::size_t{256} << 20;

    // The contents of `path` into `out`. Returns an empty string on success,
    // otherwise the fault in words ("not a regular file", "larger than …",
    // the system's reason), with `out` empty.
    static std::string Read(const std::filesystem::path& path, std::string& out,
                            std::size_t limit = DEFAULT_LIMIT);
    static std::string Read(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                            std::size_t limit = DEFAULT_LIMIT);
};

}  // namespace platform
