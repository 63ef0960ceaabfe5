// The browser's audio output. Browsers play sound only once the player has
// touched the page, and only through the page's audio graph: there an
// AudioWorklet (web/fretline-audio.js) plays what a render thread of the
// game mixes ahead into a ring of the shared memory. The ring is the only
// hand-off: two frame counters (written by the render thread, read by the
// worklet), the worklet's count of quanta it found the ring short, and the
// interleaved stereo frames. The worklet wakes the render thread (a futex
// wait on the read counter) each time it has taken a quantum.
//
// The render thread mixes a quantum (128 frames, what the worklet takes at
// a time) whenever the ring holds less than a buffer's worth, so a sound a
// touch starts is queued behind at most one buffer. A buffer starts at 256
// frames; each time the worklet runs short (the render thread was not
// scheduled in time) it doubles, up to 2048 frames, and stays there: the
// smallest buffer this browser plays without dropouts.
//
// The device also measures what the page reports about it: the final mix's
// frames and peak, and for a touch that broke a silence, the frames from the
// touch until its first loud sample left the ring (TapToSound).
//
// Start and Stop on the main thread; the render thread never locks,
// allocates or touches a file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/audio/AudioDevice.h"

namespace platform {

class AudioMixer;

class WebAudioDevice : public AudioDevice {
  public:
    static constexpr std::uint32_t QUANTUM_FRAMES = 128;
    static constexpr int MIN_BUFFER_FRAMES = 256;
    static constexpr int MAX_BUFFER_FRAMES = 2048;
    // Frames of the ring: room for the largest buffer and more.
    static constexpr std::uint32_t RING_FRAMES = 8192;
    // A sample at least this loud counts as sound.
    static constexpr float SOUND_LEVEL = 0.001f;

    // Shared with the worklet: the layout is read by web/fretline-audio.js.
    struct Ring {
        std::atomic<std::uint32_t> written{0};  // frames the render thread has put in
        std::atomic<std::uint32_t> read{0};     // frames the worklet has taken out
        std::atomic<std::uint32_t> short_{0};   // quanta the worklet found the ring short
        std::atomic<std::uint32_t> stop{0};     // 1: the render thread is to end
        float frames[RING_FRAMES * 2] = {};
    };

    struct TapToSound {
        std::uint32_t frames = 0;        // from the touch to its sound leaving the ring
        std::uint32_t bufferFrames = 0;  // the buffer size then
    };

    // `mixer` null means AudioMixer::Main(); it must outlive the device.
    explicit WebAudioDevice(AudioMixer* mixer = nullptr);
    ~WebAudioDevice() override;
    WebAudioDevice(const WebAudioDevice&) = delete;
    WebAudioDevice& operator=(const WebAudioDevice&) = delete;

    // The ring the page's worklet reads; it lives as long as the device.
    Ring* SharedRing() { return _ring.get(); }

    // The page has started its audio graph at `sampleRate`: the next Start
    // uses it.
    void SetSampleRate(int sampleRate) { _sampleRate = sampleRate; }
    bool Start() override;
    void Stop() override;
    bool IsRunning() const override { return _thread.joinable(); }
    int SampleRate() const override { return _sampleRate; }
    int BufferFrames() const override { return _bufferFrames.load(std::memory_order_relaxed); }

    // Input that may start a sound was just handled. main thread
    void NoteInput();
    // Frames of the final mix so far, and its peak since the last call.
    std::uint64_t MixFrames() const { return _mixFrames.load(std::memory_order_relaxed); }
    float TakePeak();
    // The latest touch that broke a silence; frames 0 before any.
    TapToSound LatestTapToSound() const;

  private:
    void RenderLoop() noexcept;
    // Renders `frames` at the ring's write position `written` and measures
    // them.
    void RenderBuffer(std::uint32_t written, int frames) noexcept;

    AudioMixer& _mixer;
    std::unique_ptr<Ring> _ring;
    std::thread _thread;
    int _sampleRate = 44100;
    std::atomic<int> _bufferFrames{MIN_BUFFER_FRAMES};
    std::uint32_t _shortSeen = 0;  // render thread
    // The read counter at the latest input, and how many inputs there were.
    std::atomic<std::uint32_t> _inputRead{0};
    std::atomic<std::uint32_t> _inputCount{0};
    // Render thread: the input the next sound is measured from.
    std::uint32_t _inputSeen = 0;
    std::uint32_t _armedRead = 0;
    bool _armed = false;
    bool _quiet = true;
    std::atomic<std::uint64_t> _mixFrames{0};
    std::atomic<std::uint32_t> _peakBits{0};
    std::atomic<std::uint64_t> _tapToSound{0};  // bufferFrames << 32 | frames
};

}  // namespace platform
