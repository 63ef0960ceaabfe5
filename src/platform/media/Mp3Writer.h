// Encodes 16-bit PCM (one or two interleaved channels) to an MP3 file with
// LAME: the encoder takes the input rate, the channel count and a LAME
// preset (8 to 320: an average bit rate of that many kbit/s) and keeps its
// defaults for everything else.
//
// The MP3 goes to a hidden temporary file beside the target
// (".<name>.part-XXXXXX"), renamed onto the target only when Close succeeds
// and removed on any failure or Discard, so a failed or abandoned encoding
// never leaves a partial file or replaces a good one.
// One thread at a time; not the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

struct lame_global_struct;

namespace platform {

class Mp3Writer {
  public:
    Mp3Writer() = default;
    ~Mp3Writer() { Discard(); }
    Mp3Writer(const Mp3Writer&) = delete;
    Mp3Writer& operator=(const Mp3Writer&) = delete;

    // Starts the temporary file and the encoder. "" or the fault, naming the
    // target; on a fault nothing is left behind.
    std::string Open(const std::filesystem::path& target, int sampleRate, int channels, int preset);
    // Encodes interleaved frames (samples ÷ channels) and appends what LAME
    // hands back. "" or the fault.
    std::string Write(std::span<const std::int16_t> interleaved);
    // Flushes the encoder, closes the file and puts it in place of the
    // target. "" or the fault, with nothing left behind.
    std::string Close();
    // Stops and removes what was written; the target is left as it was.
    void Discard();

  private:
    std::string Fail(const std::string& reason);
    std::string Append(int bytes);
    // Releases the encoder and the file, without putting it in place.
    void Release();

    std::filesystem::path _target;
    std::filesystem::path _temporary;  // empty when nothing is being written
    std::FILE* _file = nullptr;
    lame_global_struct* _lame = nullptr;
    int _channels = 0;
    std::vector<std::uint8_t> _mp3;
};

}  // namespace platform
