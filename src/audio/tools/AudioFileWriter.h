// Writes two-channel 16-bit audio to a file: a PCM WAV file through
// libsndfile, or an MP3 through LAME (average bit rate preset of 320 kbit/s).
// The format follows the file's extension (".wav" or ".mp3", any case).
//
// The audio goes to a hidden temporary file beside the target
// (".<name>.part-XXXXXX"), renamed onto the target when Close succeeds and
// removed on any failure (a full disk, say), so a failed write never leaves
// a partial file or replaces a good one. A WAV file's header holds 32-bit
// sizes: a write that would take it past MAX_WAV_FRAMES fails instead of
// wrapping them round.
// One thread at a time; not the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

struct sf_private_tag;
struct lame_global_struct;

namespace Midi {

class AudioFileWriter {
  public:
    enum class Format { Wav, Mp3 };

    AudioFileWriter() = default;
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // The format a path's extension names; false for another extension.
    static bool FormatOf(const std::filesystem::path& path, Format& format);
    // 16-bit value of a float sample: clipped to [−1, 1], scaled by 32767,
    // rounded half away from zero; NaN gives 0.
    static std::int16_t ToPcm16(float value);
    // The same for `count` samples; `in` and `out` must not overlap.
    static void ToPcm16(const float* in, std::int16_t* out, std::size_t count);

    // Starts the file (its temporary file). False, with the reason in
    // error(), when the extension is not known, the file cannot be created or
    // the encoder refuses the rate.
    bool Open(const std::filesystem::path& path, int sampleRate);
    // Appends interleaved stereo frames. WAV frames are collected and written
    // WAV_BUFFER_FRAMES at a time, so a write fault may show only in a later
    // Write or in Close. False, with error(), on a write fault.
    bool Write(std::span<const float> interleaved);
    // Flushes the encoder, closes the file and puts it in place of the
    // target; false on a write fault, with nothing left behind. Closing twice
    // is harmless.
    bool Close();
    // Closes and removes what was written; the target is left as it was.
    void Discard();

    const std::string& error() const { return _error; }

    static constexpr std::size_t WAV_BUFFER_FRAMES = 65536;
    // Two 16-bit channels a frame, with room for the header's chunks within
    // the 32-bit RIFF size.
    static constexpr std::uint64_t MAX_WAV_FRAMES = (std::uint64_t{0xFFFFFFFF} - 4096) / 4;

  private:
    bool Fail(std::string reason);
    // Writes the collected WAV frames.
    bool FlushWav();
    bool WriteMp3Bytes(int count);
    // Closes the encoder and the file without putting it in place.
    bool Finish();
    void RemoveTemporary();

    Format _format = Format::Wav;
    std::filesystem::path _path;
    std::filesystem::path _temporary;  // empty when nothing is being written
    std::uint64_t _wavFrames = 0;
    sf_private_tag* _wav = nullptr;
    lame_global_struct* _lame = nullptr;
    std::FILE* _mp3 = nullptr;
    std::vector<std::int16_t> _pcm;
    std::vector<unsigned char> _mp3Buffer;
    std::string _error;
};

}  // namespace Midi
