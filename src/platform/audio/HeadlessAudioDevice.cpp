#include "platform/audio/HeadlessAudioDevice.h"

#include <algorithm>

#include "platform/app/ThreadCheck.h"
#include "platform/audio/AudioMixer.h"

namespace platform {

HeadlessAudioDevice::HeadlessAudioDevice(AudioMixer* mixer, int sampleRate, int bufferFrames)
    : _mixer(mixer ? *mixer : AudioMixer::Main()),
      _sampleRate(sampleRate > 0 ? sampleRate : AudioFormat::SAMPLE_RATE),
      _bufferFrames(bufferFrames > 0 ? bufferFrames : AudioFormat::BUFFER_FRAMES) {}

HeadlessAudioDevice::~HeadlessAudioDevice() {
    Stop();
}

bool HeadlessAudioDevice::Start() {
    if (_running) return true;
    _mixer.Start(_sampleRate, _bufferFrames);
    // A frame of the main loop at 60 per second, with room to spare.
    _buffer.reserve(static_cast<std::size_t>(_sampleRate / 30 + _bufferFrames) *
                    AudioFormat::CHANNELS);
    _running = true;
    return true;
}

void HeadlessAudioDevice::Stop() {
    if (!_running) return;
    _running = false;
    _mixer.Stop();
}

std::span<const float> HeadlessAudioDevice::Pull(int frames) {
    if (frames <= 0) return {};
    _buffer.resize(static_cast<std::size_t>(frames) * AudioFormat::CHANNELS);
    if (_running) {
        {
            // The pulling thread is the audio thread for the length of the render.
            const threadcheck::AudioRenderScope rendering;
            _mixer.Render(_buffer.data(), frames, AudioFormat::CHANNELS);
        }
        _mixer.Collect();
    } else {
        std::fill(_buffer.begin(), _buffer.end(), 0.0f);
    }
    return _buffer;
}

}  // namespace platform
