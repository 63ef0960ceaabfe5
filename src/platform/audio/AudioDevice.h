// An output that drives a mixer's Render: a sound card (SdlAudioDevice) or
// the main loop pulling blocks itself (HeadlessAudioDevice). Main thread.
#pragma once

namespace platform {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // Opens the output and lets the mixer render into it. False when no
    // output could be opened: the game then runs without sound.
    virtual bool Start() = 0;
    // Closes the output; once it returns no render runs any more.
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    // What the output runs at, once started.
    virtual int SampleRate() const = 0;
    virtual int BufferFrames() const = 0;
};

}  // namespace platform
