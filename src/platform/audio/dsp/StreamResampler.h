#pragma once

#include <vector>

namespace platform {

// Reads a stream of de-interleaved frames at a variable speed (frames of
// input per frame of output), interpolating with windowed-sinc filters. Above
// a speed of 1 the filter's cutoff falls with the speed so nothing aliases;
// it comes from a bank of filters built at construction, so changing the
// speed costs nothing and Push/Pull never allocate.
//
// Output frame n sits at input position Position() when it is pulled; the
// position starts at 0 and moves by the speed per frame. One audio thread only.
class StreamResampler {
  public:
    static constexpr double MAX_SPEED = 4.0;

    // `capacity`: input frames that may be pushed but not yet consumed.
    StreamResampler(int channels, int capacity);

    void Reset();

    // Appends `frames` frames (one pointer per channel). Returns how many fit.
    int Push(const float* const* input, int frames);

    // Writes up to `frames` output frames at `speed` (clamped to
    // (0, MAX_SPEED]), as far as the pushed input reaches; returns the count.
    int Pull(float* const* output, int frames, double speed);

    // Input frames still to be pushed before a Pull of `frames` at `speed`
    // produces all of them.
    int InputNeeded(int frames, double speed) const;

    // Input frames after a position that the filter still needs before it can
    // produce the output frame there (its half length at this speed).
    static int Lookahead(double speed);

    double Position() const { return _position; }

  private:
    struct Filter {
        int half;                 // taps on each side of the centre
        std::vector<float> taps;  // (PHASES + 1) rows of 2 * half taps
    };
    const Filter& FilterFor(double speed) const;

    int _channels;
    int _mask;
    std::vector<std::vector<float>> _history;  // power-of-two rings
    long long _written = 0;                    // frames pushed since Reset
    double _position = 0.0;                    // input position of the next output frame
    std::vector<Filter> _filters;              // by increasing speed
};

}  // namespace platform
