// Streams the data chunk of a RIFF/WAVE file: Open parses the header, finds
// the "fmt " and "data" chunks and keeps the file open at the first data
// byte; Read hands the data bytes over in portions, in order. A data chunk
// that claims more than the file holds ends where the file ends.
// One thread at a time; not the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace platform {

class WavReader {
  public:
    struct Format {
        int encoding = 0;  // 1: integer PCM
        int channels = 0;
        int sampleRate = 0;
        int bitsPerSample = 0;
    };

    WavReader() = default;
    ~WavReader() { Close(); }
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    // "" or the fault, naming the file (missing, unreadable, not a WAV
    // file, no format or data chunk).
    std::string Open(const std::filesystem::path& path);
    const Format& format() const { return _format; }
    // Data bytes still to read.
    std::uint64_t Remaining() const { return _remaining; }
    // Fills the front of `out` with the next data bytes; `count` is how many
    // (0 at the end). "" or the fault, naming the file.
    std::string Read(std::span<std::uint8_t> out, std::size_t& count);
    void Close();

  private:
    std::string Fail(const std::string& reason);

    std::filesystem::path _path;
    std::FILE* _file = nullptr;
    Format _format;
    std::uint64_t _remaining = 0;
};

}  // namespace platform
