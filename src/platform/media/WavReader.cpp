/*
 * Walks the chunks of a WAV file with stdio and then serves its sample bytes. Open leaves the file
 * position at the first data byte and the byte count in _remaining; Read moves both forward
 * together, so nothing else may seek the file in between. A fault in Open goes through Fail, which
 * closes the file, so a later Read answers "not open". Open may be called again on the same
 * object, since it first drops the previous file.
 */
#include "platform/media/WavReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Builds a little-endian number by starting at the last byte: 44 AC (hex) gives AC, then AC44,
// which is 44100. `bytes` may be at most 4, or the high bits are shifted out.
std::uint32_t Le(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

}  // namespace

std::string WavReader::Fail(const std::string& reason) {
    Close();
    return _path.string() + ": " + reason;
}

std::string WavReader::Open(const std::filesystem::path& path) {
    Close();
    _path = path;
    _format = {};
    _remaining = 0;
    _file = std::fopen(path.c_str(), "rb");
    if (!_file) return Fail(std::string("cannot open: ") + std::strerror(errno));
    struct stat info {};
    // Checks the opened file itself, not the path again; st_size from this call later limits the
    // data chunk.
    if (::fstat(::fileno(_file), &info) != 0 || !S_ISREG(info.st_mode))
        return Fail("not a regular file");
    std::array<std::uint8_t, 12> riff{};
    if (std::fread(riff.data(), 1, riff.size(), _file) != riff.size() ||
        std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(&riff[8], "WAVE", 4) != 0)
        return Fail("not a WAV file (no RIFF/WAVE header)");
    bool haveFormat = false;
    for (;;) {
        std::array<std::uint8_t, 8> chunk{};
        if (std::fread(chunk.data(), 1, chunk.size(), _file) != chunk.size())
            return Fail(haveFormat ? "no data chunk" : "no format chunk");
        const std::uint32_t size = Le(&chunk[4], 4);
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            std::array<std::uint8_t, 16> fmt{};
            if (size < fmt.size() || std::fread(fmt.data(), 1, fmt.size(), _file) != fmt.size())
                return Fail("format chunk too short");
            _format.encoding = static_cast<int>(Le(&fmt[0], 2));
            _format.channels = static_cast<int>(Le(&fmt[2], 2));
            _format.sampleRate = static_cast<int>(Le(&fmt[4], 4));
            _format.bitsPerSample = static_cast<int>(Le(&fmt[14], 2));
            haveFormat = true;
            // Chunks are padded to an even length. The 16 bytes already read are taken off: size
            // 18 skips 2 more, size 17 skips 1 plus 1 pad byte.
            const long rest = static_cast<long>(size - fmt.size() + (size & 1));
            if (std::fseek(_file, rest, SEEK_CUR) != 0) return Fail("format chunk cut short");
        } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
            if (!haveFormat) return Fail("data chunk before the format chunk");
            const long at = std::ftell(_file);
            // The smaller of claimed and present bytes wins: a chunk claiming 1000 with 600 left
            // in the file gives 600.
            const auto available =
                static_cast<std::uint64_t>(std::max<long long>(0, info.st_size - at));
            _remaining = std::min<std::uint64_t>(size, available);
            return {};
        } else if (std::fseek(_file, static_cast<long>(size) + (size & 1), SEEK_CUR) != 0) {
            return Fail("chunk cut short");
        }
    }
}

std::string WavReader::Read(std::span<std::uint8_t> out, std::size_t& count) {
    count = 0;
    if (!_file) return _path.string() + ": not open";
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), _remaining));
    if (want == 0) return {};
    count = std::fread(out.data(), 1, want, _file);
    _remaining -= count;
    // A short read ends the stream: later calls return "" with count 0. On a read error, `count`
    // still tells how many bytes arrived before it.
    if (count < want) {
        const bool failed = std::ferror(_file) != 0;
        _remaining = 0;
        if (failed) return _path.string() + ": cannot read: " + std::strerror(errno);
    }
    return {};
}

void WavReader::Close() {
    if (_file) std::fclose(_file);
    // Clearing the pointer makes a second Close harmless; Open, Fail and the destructor all rely
    // on that.
    _file = nullptr;
}

}  // namespace platform
