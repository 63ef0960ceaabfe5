/*
 * Keeps recent input in one ring per channel and forms each output frame as a weighted sum of the
 * input around a fractional position. The constructor computes the whole filter bank, and Pull
 * picks from it by speed. Push advances _written and Pull advances _position, both measured in
 * input frames since Reset and masked only to index a ring. The gap between them decides how much
 * Push accepts and where Pull stops.
 */
#include "platform/audio/dsp/StreamResampler.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int PHASES = 64;         // filter phases per input frame, interpolated between
constexpr int ZERO_CROSSINGS = 8;  // of the sinc on each side of the centre
constexpr double PASSBAND = 0.9;   // cutoff as a share of the output's Nyquist frequency
constexpr double KAISER_BETA = 7.0;
// Filters are designed for speeds 1, 2^(1/8), 2^(2/8), ... MAX_SPEED; a speed
// uses the next slower-cutoff one, so the band lost is at most an eighth octave.
constexpr int FILTERS_PER_OCTAVE = 8;

// Sums the power series of the modified Bessel function I0; each term is the previous one times (x
// / 2k) squared.
double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

int FilterIndex(double speed) {
    if (speed <= 1.0) return 0;
    // Rounds up so the cutoff is low enough: speed 1.5 gives 4.68, hence filter 5, designed for
    // about 1.54. The 1e-9 keeps rounding from pushing an exact design speed to the next filter.
    return static_cast<int>(std::ceil(std::log2(speed) * FILTERS_PER_OCTAVE - 1e-9));
}

int HalfLength(double designSpeed) {
    return static_cast<int>(std::ceil(ZERO_CROSSINGS * std::max(1.0, designSpeed) / PASSBAND));
}

}  // namespace

StreamResampler::StreamResampler(int channels, int capacity) : _channels(std::max(1, channels)) {
    // HalfLength(4) is 36, so a capacity of 1024 needs 1098 frames and gets 2048. A power of two
    // lets & _mask replace a modulo.
    int size = 1;
    while (size < capacity + 2 * HalfLength(MAX_SPEED) + 2) size *= 2;
    _mask = size - 1;
    _history.assign(_channels, std::vector<float>(size, 0.0f));

    int count = FilterIndex(MAX_SPEED) + 1;
    double i0Beta = BesselI0(KAISER_BETA);
    for (int f = 0; f < count; ++f) {
        double designSpeed = std::pow(2.0, static_cast<double>(f) / FILTERS_PER_OCTAVE);
        double cutoff = PASSBAND / designSpeed;  // in cycles per input frame, times 2
        Filter filter;
        filter.half = HalfLength(designSpeed);
        int width = 2 * filter.half;
        // One row more than there are phases: Pull blends each row with the one after it, so phase
        // 63 needs row 64.
        filter.taps.assign(static_cast<size_t>(PHASES + 1) * width, 0.0f);
        for (int phase = 0; phase <= PHASES; ++phase) {
            double frac = static_cast<double>(phase) / PHASES;
            double sum = 0.0;
            float* row = filter.taps.data() + static_cast<size_t>(phase) * width;
            for (int k = 0; k < width; ++k) {
                // Tap k weighs input frame floor(pos) - half + 1 + k.
                double t = (k - filter.half + 1) - frac;
                double x = M_PI * cutoff * t;
                double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(x) / x;
                // t stays within -half and half, so dividing by half + 1 keeps the end taps above
                // zero.
                double r = t / (filter.half + 1.0);
                double window = std::fabs(r) >= 1.0
                                    ? 0.0
                                    : BesselI0(KAISER_BETA * std::sqrt(1.0 - r * r)) / i0Beta;
                double v = cutoff * sinc * window;
                row[k] = static_cast<float>(v);
                sum += v;
            }
            for (int k = 0; k < width; ++k)
                row[k] = static_cast<float>(row[k] / sum);  // unity DC gain
        }
        _filters.push_back(std::move(filter));
    }
}

void StreamResampler::Reset() {
    for (auto& ring : _history) std::fill(ring.begin(), ring.end(), 0.0f);
    _written = 0;
    _position = 0.0;
}

int StreamResampler::Push(const float* const* input, int frames) {
    // With the widest filter a later Pull reads back to floor(_position) - 35; what lies before
    // this point may be overwritten.
    long long consumed = static_cast<long long>(_position) - HalfLength(MAX_SPEED) - 1;
    long long room = static_cast<long long>(_mask + 1) - (_written - std::max(0LL, consumed));
    int n = static_cast<int>(std::clamp<long long>(room, 0, std::max(0, frames)));
    for (int c = 0; c < _channels; ++c) {
        float* ring = _history[c].data();
        const float* src = input[c];
        for (int i = 0; i < n; ++i) ring[(_written + i) & _mask] = src[i];
    }
    _written += n;
    return n;
}

int StreamResampler::InputNeeded(int frames, double speed) const {
    if (frames <= 0) return 0;
    speed = std::clamp(speed, 1e-3, MAX_SPEED);
    // The position of the last frame, summed as Pull sums it.
    double last = _position;
    // Repeated addition, not a multiplication, so that rounding gives the same floor as in Pull.
    for (int i = 1; i < frames; ++i) last += speed;
    const long long needed = static_cast<long long>(std::floor(last)) + FilterFor(speed).half + 1;
    return static_cast<int>(std::max(0LL, needed - _written));
}

int StreamResampler::Lookahead(double speed) {
    return HalfLength(std::pow(2.0, static_cast<double>(FilterIndex(speed)) / FILTERS_PER_OCTAVE));
}

const StreamResampler::Filter& StreamResampler::FilterFor(double speed) const {
    return _filters[std::min<size_t>(FilterIndex(speed), _filters.size() - 1)];
}

int StreamResampler::Pull(float* const* output, int frames, double speed) {
    speed = std::clamp(speed, 1e-3, MAX_SPEED);
    const Filter& filter = FilterFor(speed);
    int width = 2 * filter.half;
    int done = 0;
    for (; done < frames; ++done) {
        long long base = static_cast<long long>(std::floor(_position));
        // _position stays put, so the next Pull resumes at this very frame once more input is
        // pushed.
        if (base + filter.half >= _written) break;  // needs frames not pushed yet
        // At position 10.25 scaled is 16.0, so row 16 is used alone; at 10.26 it is 16.64, and
        // rows 16 and 17 blend with mix 0.64.
        double scaled = (_position - static_cast<double>(base)) * PHASES;
        int phase = std::min(PHASES - 1, static_cast<int>(scaled));
        float mix = static_cast<float>(scaled - phase);
        const float* rowA = filter.taps.data() + static_cast<size_t>(phase) * width;
        const float* rowB = rowA + width;
        long long first = base - filter.half + 1;
        for (int c = 0; c < _channels; ++c) {
            const float* ring = _history[c].data();
            float a = 0.0f, b = 0.0f;
            // The taps can run straight over the ring only if the span neither starts before the
            // stream nor wraps. Otherwise each index is masked, and frames before the start count
            // as silence.
            if (first >= 0 && ((first & _mask) + width) <= _mask + 1) {
                const float* x = ring + (first & _mask);
                for (int k = 0; k < width; ++k) {
                    a += rowA[k] * x[k];
                    b += rowB[k] * x[k];
                }
            } else {
                for (int k = 0; k < width; ++k) {
                    long long i = first + k;
                    float x = i < 0 ? 0.0f : ring[i & _mask];
                    a += rowA[k] * x;
                    b += rowB[k] * x;
                }
            }
            output[c][done] = a + (b - a) * mix;
        }
        _position += speed;
    }
    return done;
}

}  // namespace platform
