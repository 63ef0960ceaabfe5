/*
 * Decodes little-endian 16-bit WAV bytes into samples and feeds them to an MP3 encoder portion by
 * portion, so memory use doesn't grow with the recording. Convert does the work and reports faults
 * as strings; WaveToMP3 defers it to the pool and turns any non-empty string into an exception.
 */
#include "recording/Wav2Mp3.h"

#include <stdexcept>
#include <vector>

#include "platform/media/Mp3Writer.h"
#include "platform/media/WavReader.h"

namespace recording {

std::string Wav2Mp3::Convert(const std::filesystem::path& wav, const std::filesystem::path& mp3,
                             int preset, const std::atomic<bool>* cancel) {
    platform::WavReader reader;
    std::string fault = reader.Open(wav);
    if (!fault.empty()) return fault;
    const platform::WavReader::Format& format = reader.format();
    // Checked before the writer opens, so a rejected WAV never touches the MP3 path.
    if (format.encoding != 1 || format.bitsPerSample != 16 ||
        (format.channels != 1 && format.channels != 2))
        return wav.string() + ": unsupported format (encoding " + std::to_string(format.encoding) +
               ", " + std::to_string(format.bitsPerSample) + " bits, " +
               std::to_string(format.channels) + " channels; 16-bit PCM of 1 or 2 channels)";
    platform::Mp3Writer writer;
    fault = writer.Open(mp3, format.sampleRate, format.channels, preset);
    if (!fault.empty()) return fault;
    const auto frameBytes = static_cast<std::size_t>(format.channels) * 2;
    std::vector<std::uint8_t> bytes(PORTION_FRAMES * frameBytes);
    std::vector<std::int16_t> samples(PORTION_FRAMES * static_cast<std::size_t>(format.channels));
    std::size_t held = 0;  // bytes of a frame cut by the last read
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            writer.Discard();
            return "cancelled";
        }
        std::size_t count = 0;
        // Reads behind the held bytes; fewer than one frame is ever held, so the span is never
        // empty.
        fault = reader.Read(std::span(bytes).subspan(held), count);
        if (!fault.empty()) return fault;
        if (count == 0) break;
        held += count;
        const std::size_t whole = held / 2;
        for (std::size_t i = 0; i < whole; ++i)
            samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        // Rounds down to whole frames: 10 stereo bytes give 5 samples, 5 / 2 * 4 = 8 bytes used,
        // and 2 stay for the next read. An incomplete frame at the end of the data is dropped.
        const std::size_t used = whole / format.channels * frameBytes;
        fault = writer.Write(std::span(samples).first(used / 2));
        if (!fault.empty()) return fault;
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(used),
                  bytes.begin() + static_cast<std::ptrdiff_t>(held), bytes.begin());
        held -= used;
    }
    return writer.Close();
}

platform::Stream<platform::Signal> Wav2Mp3::WaveToMP3(
    std::filesystem::path wav, std::filesystem::path mp3, int preset,
    std::shared_ptr<const std::atomic<bool>> cancel) {
    // Captures copies, so the paths and the cancel flag outlive the caller.
    return platform::Streams::Start([wav, mp3, preset, cancel] {
               const std::string fault = Convert(wav, mp3, preset, cancel.get());
               // Cancellation arrives here too, as an error reading "cancelled".
               if (!fault.empty()) throw std::runtime_error(fault);
           })
        .SubscribeOnPool();
}

}  // namespace recording
