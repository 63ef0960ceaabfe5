/*
 * Mixes sound on a thread of its own into a ring shared with the page's worklet, and measures what
 * it mixes. Start readies the mixer and the shared counters, then launches RenderLoop, which calls
 * RenderBuffer for a quantum whenever there is room and otherwise sleeps on the read counter.
 * NoteInput, TakePeak and LatestTapToSound exchange values with that thread through atomics alone,
 * so neither side waits for the other.
 */
#include "platform/backend/web/WebAudioDevice.h"

#include <emscripten/threading.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "platform/app/ThreadCheck.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioMixer.h"

namespace platform {

// The worklet finds the fields by position: four counters of 4 bytes each put the samples at byte
// 16.
static_assert(sizeof(std::atomic<std::uint32_t>) == 4 && alignof(WebAudioDevice::Ring) == 4);
static_assert(offsetof(WebAudioDevice::Ring, frames) == 16, "web/fretline-audio.js reads it there");
static_assert(WebAudioDevice::RING_FRAMES % WebAudioDevice::QUANTUM_FRAMES == 0 &&
                  WebAudioDevice::RING_FRAMES >= 2 * WebAudioDevice::MAX_BUFFER_FRAMES,
              "a quantum never wraps around the ring");

namespace {

// How long the render thread sleeps at most between two looks at the ring
// (the worklet wakes it sooner).
constexpr double WAIT_MS = 20.0;

}  // namespace

WebAudioDevice::WebAudioDevice(AudioMixer* mixer)
    : _mixer(mixer ? *mixer : AudioMixer::Main()), _ring(std::make_unique<Ring>()) {}

WebAudioDevice::~WebAudioDevice() {
    Stop();
}

bool WebAudioDevice::Start() {
    if (_thread.joinable()) return true;
    // The mixer must be ready before the thread exists, as the loop may render at once. A stop
    // flag left at 1 by an earlier Stop would end the new loop immediately, and taking over the
    // shortage count keeps old shortages from deepening the buffer.
    _mixer.Start(_sampleRate, AudioFormat::BUFFER_FRAMES);
    _ring->stop.store(0);
    _shortSeen = _ring->short_.load();
    _thread = std::thread([this] { RenderLoop(); });
    return true;
}

void WebAudioDevice::Stop() {
    if (!_thread.joinable()) return;
    _ring->stop.store(1);
    // Wakes a sleeping render thread so that it sees the flag now; if the wake comes just before
    // the sleep, the time-out bounds the delay to 20 ms. The join comes before the mixer stops
    // because the loop renders from it.
    emscripten_futex_wake(&_ring->read, 1);
    _thread.join();
    _mixer.Stop();
}

void WebAudioDevice::NoteInput() {
    _inputRead.store(_ring->read.load(std::memory_order_acquire), std::memory_order_relaxed);
    // The release pairs with the acquire in RenderBuffer: a render that sees the new count also
    // sees the read position stored before it.
    _inputCount.fetch_add(1, std::memory_order_release);
}

float WebAudioDevice::TakePeak() {
    return std::bit_cast<float>(_peakBits.exchange(0, std::memory_order_relaxed));
}

WebAudioDevice::TapToSound WebAudioDevice::LatestTapToSound() const {
    const std::uint64_t packed = _tapToSound.load(std::memory_order_relaxed);
    return {static_cast<std::uint32_t>(packed), static_cast<std::uint32_t>(packed >> 32)};
}

void WebAudioDevice::RenderLoop() noexcept {
    const threadcheck::AudioRenderScope rendering;
    Ring& ring = *_ring;
    while (ring.stop.load(std::memory_order_acquire) == 0) {
        // The worklet ran short since the last look: this browser needs a
        // deeper buffer.
        if (const std::uint32_t shortNow = ring.short_.load(std::memory_order_relaxed);
            shortNow != _shortSeen) {
            _shortSeen = shortNow;
            const int frames = _bufferFrames.load(std::memory_order_relaxed);
            // Several shortages between two looks double the buffer once.
            if (frames < MAX_BUFFER_FRAMES)
                _bufferFrames.store(frames * 2, std::memory_order_relaxed);
        }
        const auto buffer =
            static_cast<std::uint32_t>(_bufferFrames.load(std::memory_order_relaxed));
        const std::uint32_t written = ring.written.load(std::memory_order_relaxed);
        const std::uint32_t read = ring.read.load(std::memory_order_acquire);
        // The unsigned difference is the frames queued, and stays right when the counters
        // overflow. With a buffer of 256, 128 queued frames leave room for a quantum and 256 do
        // not.
        if (written - read + QUANTUM_FRAMES <= buffer) {
            RenderBuffer(written, static_cast<int>(QUANTUM_FRAMES));
            ring.written.store(written + QUANTUM_FRAMES, std::memory_order_release);
            continue;
        }
        // Returns at once if the worklet has moved the counter since it was loaded, so that wake
        // is not lost.
        emscripten_futex_wait(&ring.read, read, WAIT_MS);
    }
}

void WebAudioDevice::RenderBuffer(std::uint32_t written, int frames) noexcept {
    // The input the sound of these frames may come from: the latest before
    // they are rendered (the mixer takes commands as a render begins).
    if (const std::uint32_t inputs = _inputCount.load(std::memory_order_acquire);
        inputs != _inputSeen) {
        _inputSeen = inputs;
        // Input during sound is used up without arming, as its own sound could not be told from
        // what was already playing.
        if (_quiet) {
            _armed = true;
            _armedRead = _inputRead.load(std::memory_order_relaxed);
        }
    }
    // The ring size divides 2^32, so the position runs on smoothly when the counter overflows.
    float* out = _ring->frames + static_cast<std::size_t>(written % RING_FRAMES) * 2;
    _mixer.Render(out, frames, AudioFormat::CHANNELS);

    float peak = 0.0f;
    int firstLoud = -1;
    for (int i = 0; i < frames * 2; ++i) {
        const float level = std::fabs(out[i]);
        if (level > peak) peak = level;
        if (firstLoud < 0 && level >= SOUND_LEVEL) firstLoud = i / 2;
    }
    if (_armed && firstLoud >= 0) {
        // Touched at read position 896, with frame 18 of the quantum at 1024 the first loud one:
        // 1024 + 18 - 896 = 146 frames.
        const std::uint32_t delay = written + static_cast<std::uint32_t>(firstLoud) - _armedRead;
        _tapToSound.store(static_cast<std::uint64_t>(_bufferFrames.load()) << 32 | delay,
                          std::memory_order_relaxed);
        _armed = false;
    }
    _quiet = peak < SOUND_LEVEL;
    _mixFrames.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
    std::uint32_t bits = _peakBits.load(std::memory_order_relaxed);
    // Raises the peak only. If TakePeak resets it meanwhile, the exchange fails, reloads the bits
    // and compares again.
    while (std::bit_cast<float>(bits) < peak &&
           !_peakBits.compare_exchange_weak(bits, std::bit_cast<std::uint32_t>(peak),
                                            std::memory_order_relaxed)) {
    }
}

}  // namespace platform
