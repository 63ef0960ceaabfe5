// Converts a finished 16-bit PCM WAV recording (one or two channels) into an
// MP3 file with LAME, streaming it in portions. The MP3 appears only when the
// conversion succeeds: a failure or a cancellation leaves no MP3 of this
// conversion behind (a previous MP3 of that name stays as it was).
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/rx/Rx.h"

namespace recording {

class Wav2Mp3 {
  public:
    Wav2Mp3() = delete;

    // LAME's preset of an average bit rate of 320 kbit/s (the recorder's).
    static constexpr int PRESET_320 = 320;
    static constexpr int DEFAULT_PRESET = 128;
    // Frames handed to the encoder at a time; cancellation is checked
    // between portions.
    static constexpr std::size_t PORTION_FRAMES = 4096;

    // Runs the conversion on the calling thread. "" on success, otherwise
    // the fault naming the file, or "cancelled" when `cancel` became true
    // before the end. any thread but audio
    static std::string Convert(const std::filesystem::path& wav, const std::filesystem::path& mp3,
                               int preset = DEFAULT_PRESET,
                               const std::atomic<bool>* cancel = nullptr);

    // Cold: each subscription runs Convert once on the shared pool, then
    // publishes one Signal and completes, or fails with the fault as a
    // std::runtime_error. Setting `*cancel` stops a running conversion at
    // its next portion. any thread
    static platform::Stream<platform::Signal> WaveToMP3(
        std::filesystem::path wav, std::filesystem::path mp3, int preset = DEFAULT_PRESET,
        std::shared_ptr<const std::atomic<bool>> cancel = nullptr);
};

}  // namespace recording
