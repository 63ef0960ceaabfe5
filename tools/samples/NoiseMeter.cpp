/*
 * Estimates noisiness from an averaged power spectrum. Measure cuts the stretch into
 * half-overlapping windows, mixes each to mono, weights it, transforms it with Fft and sums the
 * bin powers, then derives both figures from the averages. A reading keeps valid false unless the
 * whole path has run.
 */
#include "NoiseMeter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace samples {

namespace {

// In-place iterative radix-2 FFT; the size must be a power of two.
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the elements in bit-reversed order, with j as a counter whose carry runs from the top
    // bit down: for n = 8, i = 1 pairs with j = 4 and i = 3 with j = 6. Testing i < j swaps each
    // pair once.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of len / 2 into one of len, with w stepping through
    // the roots of unity. A size of 4096 takes 12 passes.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

}  // namespace

NoiseReading NoiseMeter::Measure(const StereoClip& clip, double beginSeconds, double endSeconds) {
    NoiseReading reading;
    const auto begin =
        std::clamp<std::int64_t>(std::llround(beginSeconds * clip.rate), 0, clip.frames());
    const auto end =
        std::clamp<std::int64_t>(std::llround(endSeconds * clip.rate), begin, clip.frames());
    // Past this check at least one window fits, so the divisions by the window count are defined.
    if (end - begin < WINDOW || clip.rate <= 0) return reading;

    // The input is real, so the upper half of the spectrum mirrors the lower and 2049 bins are
    // enough.
    std::vector<double> power(WINDOW / 2 + 1, 0.0);
    std::vector<std::complex<double>> buffer(WINDOW);
    int windows = 0;
    // A stretch of 8192 frames gives windows at offsets 0, 2048 and 4096; a remainder too short
    // for a full window is ignored.
    for (std::int64_t start = begin; start + WINDOW <= end; start += WINDOW / 2) {
        for (int i = 0; i < WINDOW; ++i) {
            const std::size_t f = static_cast<std::size_t>(start + i);
            const double mono = 0.5 * (clip.samples[2 * f] + clip.samples[2 * f + 1]);
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (WINDOW - 1));
            buffer[static_cast<std::size_t>(i)] = {mono * hann, 0.0};
        }
        Fft(buffer);
        for (std::size_t k = 0; k < power.size(); ++k) power[k] += std::norm(buffer[k]);
        ++windows;
    }

    // Bins more than 90 dB under the strongest count as that floor: deeper
    // valleys between the harmonics are inaudible and would rule the mean.
    const double floor = *std::max_element(power.begin(), power.end()) / windows * 1e-9;
    // About 10.77 Hz at 44100 Hz, so the flatness band runs from bin 6 to bin 1486.
    const double binHz = static_cast<double>(clip.rate) / WINDOW;
    double logSum = 0.0;
    double sum = 0.0;
    double total = 0.0;
    double high = 0.0;
    int bins = 0;
    // Bin 0 is the constant offset, not sound, and is left out.
    for (std::size_t k = 1; k < power.size(); ++k) {
        // The tiny addend keeps the logarithm finite when all the power is zero.
        const double p = std::max(power[k] / windows, floor) + 1e-30;
        const double hz = static_cast<double>(k) * binHz;
        total += p;
        if (hz >= 5000.0) high += p;
        if (hz >= 60.0 && hz <= 16000.0) {
            logSum += std::log(p);
            sum += p;
            ++bins;
        }
    }
    // The geometric mean is taken through logarithms, since a product of so many powers could
    // leave the range of a double. Powers 1 and 4 would give 2 / 2.5 = 0.8.
    reading.flatness = std::exp(logSum / bins) / (sum / bins);
    reading.highBandDb = 10.0 * std::log10(high / total);
    reading.valid = true;
    return reading;
}

}  // namespace samples
