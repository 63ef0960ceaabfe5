// An output without a sound card: the main loop asks for the frames each
// frame needs and gets them rendered at once, on the calling thread (which
// is then the mixer's audio thread). What happens to the frames — a file,
// a check in a test — is the caller's. Main thread.
#pragma once

#include <span>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFormat.h"

namespace platform {

class AudioMixer;

class HeadlessAudioDevice : public AudioDevice {
  public:
    // `mixer` null means AudioMixer::Main(); it must outlive the device.
    explicit HeadlessAudioDevice(AudioMixer* mixer = nullptr,
                                 int sampleRate = AudioFormat::SAMPLE_RATE,
                                 int bufferFrames = AudioFormat::BUFFER_FRAMES);
    ~HeadlessAudioDevice() override;

    bool Start() override;
    void Stop() override;
    bool IsRunning() const override { return _running; }
    int SampleRate() const override { return _sampleRate; }
    int BufferFrames() const override { return _bufferFrames; }

    // Renders `frames` two-channel frames and returns them; they stay valid
    // until the next Pull. Silence while stopped;
    // empty for `frames` <= 0.
    std::span<const float> Pull(int frames);

  private:
    AudioMixer& _mixer;
    int _sampleRate;
    int _bufferFrames;
    bool _running = false;
    std::vector<float> _buffer;
};

}  // namespace platform
