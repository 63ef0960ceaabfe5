// The mixer between the game's sounds and the output device.
//
//   Guitar: render slot + sources → "GuitarPitchShifter" → reverb "Decay"
//   Pad:    sources               → rate correction "PadPitchShifter"
//   Ui:     sources               → volume "Ui" (dB)
//   Master: the three summed      → final-mix taps → device
//
// One mixer serves the program: AudioMixer::Main(), which lives for the whole
// run (it is never destroyed, so components torn down late can still reach
// it). Other instances are for tests and tools; each must outlive the
// sources and devices that use it.
//
// Threads. Render is the device callback, on the audio thread: it never
// locks, never allocates, flushes denormals, and plays silence (counting a
// miss) when it lacks something. Everything else is main thread unless
// marked; main-thread requests reach the audio thread through a lock-free
// queue and atomics, and installed callbacks are published through atomic
// pointers and freed only once no render can still be using them.
//
// "While no render runs" is a contract of its own: the call is made when no
// Render of this mixer is in progress on any thread and none can begin before
// it returns — before a device starts, after its Stop has returned, or
// between two pulls of a headless device. Debug builds check it on the
// mixer's render count. Every header that names the phrase means this.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioCommand.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioGroup.h"
#include "platform/audio/AudioVoices.h"

namespace platform {

class AudioSource;
class PitchShifter;
class Reverb;
class StreamResampler;

class AudioMixer {
  public:
    // Renders the Guitar group's own sound: it replaces the first `channels`
    // (2) channels of a zeroed buffer of `frames` frames. Called on the audio
    // thread; must not throw, lock or allocate.
    using RenderCallback = std::function<void(float* buffer, int frames, int channels)>;
    // Sees the final mix exactly as it goes to the device, after Master.
    // Called on the audio thread; must not throw, lock or allocate.
    using TapCallback = std::function<void(const float* buffer, int frames, int channels)>;

    static constexpr int MAX_TAPS = 8;
    // "Ui" at or below this many decibels is silence.
    static constexpr float SILENT_DB = -80.0f;

    AudioMixer();
    // No device may be rendering through it any more.
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The program's mixer.
    static AudioMixer& Main();

    // ---- device side (main thread, while no render runs) ----
    // Sizes the buffers and effects for `sampleRate` and blocks of
    // `blockFrames` (clamped to 1..MAX_BUFFER_FRAMES; longer renders go in
    // pieces of that size) and lets Render work.
    void Start(int sampleRate, int blockFrames);
    // Render plays silence again; commands are then applied at once.
    void Stop();
    bool IsRunning() const { return _running.load(); }
    // The output rate: the running device's, or the last one's, or 44 100
    // before any. any thread
    int OutputSampleRate() const { return _sampleRate.load(); }
    int BlockFrames() const { return _blockFrames; }

    // ---- exposed parameters ----
    // "GuitarPitchShifter" (a pitch ratio, 1 = unchanged), "PadPitchShifter"
    // (the Pad group's rate correction: its clips play as if made at the
    // output rate divided by it, in pitch and in length, so the output rate
    // / 44 100 plays clips authored at 44.1 kHz as they were made; 1 = as
    // they are, bit for bit; clamped to [0.5, 4]), "Decay" (the reverb's
    // decay in seconds, 0 = dry) and "Ui" (decibels, 0 = full level, -80 =
    // silent). SetFloat is false, and changes
    // nothing, for an unknown name or a value that is not finite; the value
    // reaches the audio thread at its next render. GetFloat is false for an
    // unknown name. any thread
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float* value) const;
    // Puts the exposed parameters of the program's mixer (Main()) back to
    // their start-up values (tests and fresh runs). any thread
    static void ResetRunState();

    // ---- callbacks ----
    // Installs the Guitar group's render slot (an empty function clears it).
    // Takes effect from the next render; the old one is freed once no render
    // can still be calling it.
    void SetGuitarRenderer(RenderCallback renderer);
    // Adds a final-mix tap, before or while running; the id for RemoveTap,
    // or -1 (and a log line) when MAX_TAPS are installed. Taps run in the
    // order of their slots.
    int AddTap(TapCallback tap);
    void RemoveTap(int id);

    // ---- the device callback (audio thread) ----
    // Fills `frames` interleaved frames of `channels` channels: the
    // two-channel mix, duplicated into a mono average for one channel and
    // with silence on any channel past the second.
    void Render(float* out, int frames, int channels) noexcept;

    // Renders that played silence for want of something (not started, no
    // buffer, no channels). any thread
    std::uint64_t MissCount() const { return _misses.load(); }
    // Voices refused because all AudioVoices::MAX_VOICES were playing. any thread
    std::uint64_t DroppedVoiceCount() const { return _voices->DroppedVoices(); }

    // Lets go of clip samples whose voices are done and of callbacks no
    // render can still be using. Every main-thread call of the mixer does
    // this first; a headless device does it after each pull.
    void Collect();

  private:
    friend class AudioSource;

    struct Parameter {
        const char* name;
        float initial;
        std::atomic<float> value;
    };
    enum ParameterIndex { GUITAR_PITCH = 0, PAD_PITCH = 1, DECAY = 2, UI = 3, PARAMETER_COUNT = 4 };

    // ---- for AudioSource (main thread) ----
    int RegisterSource(float volume);
    void ReleaseSource(int slot);
    void SetSourceVolume(int slot, float volume) { _voices->SetVolume(slot, volume); }
    AudioVoices::Position SourcePosition(int slot) const { return _voices->Read(slot); }
    // Sends a command; a Play or PlayOneShot keeps `samples` alive until its
    // voice is done. False (and nothing sent) when the queue is full.
    bool Send(AudioCommand command, std::shared_ptr<const std::vector<float>> samples = nullptr);

    Parameter* Find(std::string_view name);
    const Parameter* Find(std::string_view name) const;
    void RenderPiece(float* out, int frames, int channels, RenderCallback* renderer) noexcept;
    // Mixes the Pad group's voices at their own rate and writes `frames`
    // frames of them, read at the correction, into `pad`; the bit of the
    // Pad group when a voice was mixed.
    unsigned MixCorrectedPad(float* pad, int frames) noexcept;
    int PadInputCapacity() const { return 2 * _blockFrames + 64; }
    void ApplyParameters() noexcept;
    void Retire(std::shared_ptr<void> owner);

    std::unique_ptr<AudioVoices> _voices;
    std::array<Parameter, PARAMETER_COUNT> _parameters;

    std::atomic<bool> _running{false};
    std::atomic<int> _sampleRate{AudioFormat::SAMPLE_RATE};
    int _blockFrames = 0;
    std::array<std::vector<float>, AUDIO_GROUP_COUNT> _groups;
    std::unique_ptr<PitchShifter> _guitarShifter;
    std::unique_ptr<Reverb> _reverb;
    // The Pad group's correction: while it is not 1 the group's voices are
    // mixed into _padInput and read through the resampler at 1 / correction
    // input frames per output frame (split into channels on the way).
    std::unique_ptr<StreamResampler> _padResampler;
    std::vector<float> _padInput;
    std::array<std::vector<float>, 2> _padSplit;
    std::array<std::vector<float>, 2> _padOut;
    int _effectsRate = 0;
    int _effectsFrames = 0;
    // Audio thread: the parameter values last handed to the effects.
    float _appliedGuitarPitch = 1.0f;
    float _padCorrection = 1.0f;
    float _appliedDecay = 0.0f;
    float _uiGain = 1.0f;

    // Published callbacks (the audio thread reads the pointers) and their
    // owners (main thread).
    std::atomic<RenderCallback*> _renderer{nullptr};
    std::unique_ptr<RenderCallback> _rendererOwner;
    std::array<std::atomic<TapCallback*>, MAX_TAPS> _taps{};
    std::array<std::unique_ptr<TapCallback>, MAX_TAPS> _tapOwners;

    // Odd while a render runs; a retired callback is freed once this has
    // moved on from the odd value it had at retirement.
    std::atomic<std::uint64_t> _renderSeq{0};
    struct Retired {
        std::shared_ptr<void> owner;
        std::uint64_t seq;
    };
    std::vector<Retired> _retired;

    std::unordered_map<std::uint32_t, std::shared_ptr<const std::vector<float>>> _held;
    std::uint32_t _nextTicket = 1;
    std::atomic<std::uint64_t> _misses{0};
};

}  // namespace platform
