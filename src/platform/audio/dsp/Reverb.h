#pragma once

#include <memory>

namespace platform {

// A stereo room reverb of our own: parallel feedback comb filters into
// series all-pass filters per channel, mixed with the dry signal. Its one
// control is the decay time in seconds (how long the tail takes to fall by
// 60 dB); 0 means dry, and then the buffer passes bit for bit.
//
// SetDecay from any thread; Process on the audio thread only, where it never
// locks or allocates.
class Reverb {
  public:
    explicit Reverb(int sampleRate = 44100, int channels = 2);
    ~Reverb();
    Reverb(const Reverb&) = delete;
    Reverb& operator=(const Reverb&) = delete;

    // Seconds; negative or not finite counts as 0; clamped to at most 20. any thread
    void SetDecay(float seconds);
    float Decay() const;

    // audio thread
    void Process(float* interleaved, int frames) noexcept;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
