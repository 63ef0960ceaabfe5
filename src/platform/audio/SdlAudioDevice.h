// The sound card through SDL audio: 44 100 Hz, 32-bit float, two channels,
// 256-frame blocks, asked for exactly (SDL converts to whatever the
// hardware wants, so the mixer always sees this format). SDL's audio thread
// calls the mixer's Render; the device is never locked.
//
// When no device opens, one line "no audio device: running silently" is
// logged (once per device, however often Start is retried) and the game
// goes on without sound. Main thread.
#pragma once

#include <cstdint>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFormat.h"

namespace platform {

class AudioMixer;

class SdlAudioDevice : public AudioDevice {
  public:
    // `mixer` null means AudioMixer::Main(); it must outlive the device.
    explicit SdlAudioDevice(AudioMixer* mixer = nullptr);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool Start() override;
    void Stop() override;
    bool IsRunning() const override { return _device != 0; }
    int SampleRate() const override { return _sampleRate; }
    int BufferFrames() const override { return _bufferFrames; }

  private:
    // SDL's audio thread.
    static void Callback(void* user, std::uint8_t* stream, int length);
    void LogNoDevice(const char* reason);

    AudioMixer& _mixer;
    std::uint32_t _device = 0;
    bool _ownsSubsystem = false;
    bool _noDeviceLogged = false;
    int _sampleRate = AudioFormat::SAMPLE_RATE;
    int _bufferFrames = AudioFormat::BUFFER_FRAMES;
    int _channels = AudioFormat::CHANNELS;
};

}  // namespace platform
