// A sample bank as the mixer and the sequencer see it: the note range the
// instrument can play, the string of a note, and the notes' decoded sample
// data (interleaved stereo arrays of 16-bit values, as platform::Pcm16 defines
// them, that stay valid and unchanged for the bank's lifetime).
#pragma once

#include <cstdint>
#include <span>

namespace Midi {

class IMIDI2AudioSource {
  public:
    virtual ~IMIDI2AudioSource() = default;

    // Index of the string that plays `note`. any thread
    virtual int Strings(std::uint8_t note) const = 0;
    // The lowest and the highest note the bank can play. main thread
    virtual std::uint8_t lower() const = 0;
    virtual std::uint8_t upper() const = 0;
    // The note's samples, decoding them first if needed; empty when the bank
    // cannot supply them. main thread
    virtual std::span<const std::int16_t> GetSamples(std::uint8_t note) = 0;
    // The note's samples when already decoded; never decodes, never
    // allocates, never locks. False (and `samples` empty) otherwise.
    // audio thread (or any thread)
    virtual bool GetSamplesAudioThread(std::uint8_t note,
                                       std::span<const std::int16_t>& samples) const = 0;
    // Decodes every note of `notes` that is not decoded yet. main thread
    virtual void LoadTrackSamples(std::span<const std::uint8_t> notes) = 0;
};

}  // namespace Midi
