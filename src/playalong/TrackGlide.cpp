/*
 * Adds each frame's duration to the drawn position, limits it to one measured buffer around the
 * clock, and starts afresh when the clock jumps.
 */
#include "playalong/TrackGlide.h"

#include <algorithm>

namespace playalong {

void TrackGlide::Snap(std::uint32_t clock, std::uint64_t callbacks) {
    _drawn = clock;
    _clock = clock;
    _callbacks = callbacks;
}

double TrackGlide::Advance(std::uint32_t clock, std::uint64_t callbacks, double seconds,
                           double rate) {
    if (clock != _clock) {
        // Also keeps the unsigned subtractions below from wrapping and the divisor above zero.
        if (clock < _clock || callbacks <= _callbacks) {
            Snap(clock, callbacks);
            return _drawn;
        }
        // A clock going from 512 to 1536 over two callbacks gives a buffer of 512.
        _buffer = static_cast<double>(clock - _clock) / static_cast<double>(callbacks - _callbacks);
        _clock = clock;
        _callbacks = callbacks;
    } else if (callbacks != _callbacks) {
        // Callbacks that did not move the clock (the song was held) say
        // nothing of the buffer length.
        _callbacks = callbacks;
    }
    const double low = static_cast<double>(clock) - _buffer;
    const double high = static_cast<double>(clock) + _buffer;
    const double next = std::clamp(_drawn + seconds * rate, std::max(low, 0.0), high);
    // A shorter newly measured buffer can put the upper limit behind the drawn position; the track
    // then stands still.
    _drawn = std::max(_drawn, next);
    return _drawn;
}

}  // namespace playalong
