/*
 * Opens an SDL output whose audio thread pulls each block straight from the mixer. Start brings up
 * SDL audio if needed, opens the device paused, starts the mixer and then unpauses; Stop undoes
 * this in reverse, and the destructor calls it. A nonzero device id marks the running state.
 */
#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <string>

#include "platform/app/Log.h"
#include "platform/app/ThreadCheck.h"
#include "platform/audio/AudioMixer.h"

namespace platform {

SdlAudioDevice::SdlAudioDevice(AudioMixer* mixer) : _mixer(mixer ? *mixer : AudioMixer::Main()) {}

SdlAudioDevice::~SdlAudioDevice() {
    Stop();
}

void SdlAudioDevice::LogNoDevice(const char* reason) {
    if (_noDeviceLogged) return;
    _noDeviceLogged = true;
    Log::Warning(std::string("no audio device: running silently (") + reason + ")");
}

bool SdlAudioDevice::Start() {
    if (_device != 0) return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            LogNoDevice(SDL_GetError());
            return false;
        }
        // Remembered so that Stop quits the subsystem only when this object brought it up.
        _ownsSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = AudioFormat::SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = AudioFormat::CHANNELS;
    want.samples = AudioFormat::BUFFER_FRAMES;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts from this format itself.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        LogNoDevice(SDL_GetError());
        // Stop returns early while the id is 0, so a failed open has to release the subsystem
        // here.
        if (_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _ownsSubsystem = false;
        return false;
    }
    _sampleRate = have.freq;
    _channels = have.channels;
    _bufferFrames = have.samples;
    // The mixer is ready before the first callback can come: the device
    // opens paused.
    _mixer.Start(_sampleRate, _bufferFrames);
    _device = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudioDevice::Stop() {
    if (_device == 0) return;
    // Returns once the callback has finished for good.
    SDL_CloseAudioDevice(_device);
    _device = 0;
    // Comes after the close, because until then the callback may still be rendering from the
    // mixer.
    _mixer.Stop();
    if (_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _ownsSubsystem = false;
}

void SdlAudioDevice::Callback(void* user, std::uint8_t* stream, int length) {
    const threadcheck::AudioRenderScope rendering;
    auto* self = static_cast<SdlAudioDevice*>(user);
    const int channels = self->_channels;
    // The length is in bytes: 2048 bytes / 4 per float / 2 channels gives 256 frames.
    const int frames = length / static_cast<int>(sizeof(float)) / channels;
    self->_mixer.Render(reinterpret_cast<float*>(stream), frames, channels);
}

}  // namespace platform
