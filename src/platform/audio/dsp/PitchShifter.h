#pragma once

#include <memory>

namespace platform {

// Shifts the pitch of interleaved float audio in place without changing its
// length (Rubber Band in real-time mode). At a ratio of exactly 1 it is
// bypassed: the buffer passes bit for bit and nothing is added to the delay.
// Away from 1 it uses the options that add the least delay.
//
// SetRatio from any thread; Process on the audio thread only, where it never
// locks or allocates (everything is sized at construction for blocks of up to
// `maxFrames` frames; a longer block is processed in pieces).
class PitchShifter {
  public:
    explicit PitchShifter(int sampleRate = 44100, int channels = 2, int maxFrames = 4096);
    ~PitchShifter();
    PitchShifter(const PitchShifter&) = delete;
    PitchShifter& operator=(const PitchShifter&) = delete;

    // 2 = an octave up, 0.5 = an octave down; values outside [0.5, 4] are
    // clamped (below an octave down the engine would allocate on every
    // change), a value that is not finite is ignored. any thread
    void SetRatio(float ratio);
    float Ratio() const;

    // audio thread
    void Process(float* interleaved, int frames) noexcept;

    // The delay the shifter adds while active, in frames (0 in bypass).
    int LatencyFrames() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
