/*
 * Mixes the voices of three groups into stereo blocks, runs each group's effects and sums them
 * into the device's buffer. Main-thread calls reach a running Render by three routes: commands
 * through the voice queue, parameters through atomics, and callbacks through atomic pointers whose
 * owners stay on the main thread. Render brackets itself with two increments of _renderSeq, and
 * Retire and Collect read that count to decide when an unpublished callback may be freed. Clip
 * samples are held by ticket until the voices hand the ticket back. Start must come before Render
 * gives sound; without a running device, Send applies commands itself.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "platform/app/Log.h"
#include "platform/app/ThreadCheck.h"
#include "platform/audio/DenormalGuard.h"
#include "platform/audio/dsp/PitchShifter.h"
#include "platform/audio/dsp/Reverb.h"
#include "platform/audio/dsp/StreamResampler.h"

namespace platform {

namespace {

// One bit per group, from its index: Pad is 1, so its bit is 2. Mix takes such bits as a mask and
// returns them for the groups it touched.
constexpr unsigned PAD_BIT = 1u << static_cast<int>(AudioGroup::Pad);
// The correction's range: a correction of 0.5 reads the Pad group at twice
// the output rate, the most the resampler's ring is sized for.
constexpr float MIN_PAD_CORRECTION = 0.5f;
constexpr float MAX_PAD_CORRECTION = 4.0f;

// -20 dB gives 0.1. 0 dB gives exactly 1, which RenderPiece compares against to skip the
// multiplication.
float DecibelsToGain(float db) {
    if (db <= AudioMixer::SILENT_DB) return 0.0f;
    if (db == 0.0f) return 1.0f;
    return std::pow(10.0f, db / 20.0f);
}

}  // namespace

// The order must match ParameterIndex, because ApplyParameters reads by index while SetFloat and
// GetFloat search by name. Each entry holds the name, the value ResetRunState restores, and the
// current value.
AudioMixer::AudioMixer()
    : _voices(std::make_unique<AudioVoices>()),
      _parameters{{{"GuitarPitchShifter", 1.0f, 1.0f},
                   {"PadPitchShifter", 1.0f, 1.0f},
                   {"Decay", 0.0f, 0.0f},
                   {"Ui", 0.0f, 0.0f}}} {}

AudioMixer::~AudioMixer() = default;

AudioMixer& AudioMixer::Main() {
    // Never destroyed: sources and devices torn down during exit may still
    // reach it.
    static AudioMixer* const mixer = new AudioMixer();
    return *mixer;
}

void AudioMixer::Start(int sampleRate, int blockFrames) {
    FRETLINE_ASSERT_MAIN_THREAD();
    FRETLINE_CHECK_CONTRACT(_renderSeq.load() % 2 == 0, "while no render runs");
    if (sampleRate < 1) sampleRate = AudioFormat::SAMPLE_RATE;
    // Stays false while the buffers are replaced and is set again as the last step, so a render
    // that sees true also sees finished buffers and effects.
    _running.store(false);
    _blockFrames = std::clamp(blockFrames, 1, AudioFormat::MAX_BUFFER_FRAMES);
    for (auto& group : _groups) group.assign(static_cast<std::size_t>(_blockFrames) * 2, 0.0f);
    // A restart at the same rate and block size keeps the effects. The applied values are taken
    // from the newly built effects, so the next ApplyParameters hands over every parameter that
    // differs from them.
    if (!_reverb || _effectsRate != sampleRate || _effectsFrames != _blockFrames) {
        _guitarShifter = std::make_unique<PitchShifter>(sampleRate, 2, _blockFrames);
        _reverb = std::make_unique<Reverb>(sampleRate, 2);
        const int padCapacity = PadInputCapacity();
        _padResampler = std::make_unique<StreamResampler>(2, padCapacity);
        _padInput.assign(static_cast<std::size_t>(padCapacity) * 2, 0.0f);
        for (auto& channel : _padSplit) channel.assign(static_cast<std::size_t>(padCapacity), 0.0f);
        for (auto& channel : _padOut) channel.assign(static_cast<std::size_t>(_blockFrames), 0.0f);
        _effectsRate = sampleRate;
        _effectsFrames = _blockFrames;
        _appliedGuitarPitch = _guitarShifter->Ratio();
        _appliedDecay = _reverb->Decay();
    }
    // A device run starts the corrected Pad stream afresh.
    _padResampler->Reset();
    _sampleRate.store(sampleRate);
    _running.store(true);
}

void AudioMixer::Stop() {
    FRETLINE_ASSERT_MAIN_THREAD();
    FRETLINE_CHECK_CONTRACT(_renderSeq.load() % 2 == 0, "while no render runs");
    _running.store(false);
    // From here the main thread applies commands itself, starting with any
    // the last render left behind.
    _voices->ApplyCommands();
    // Applying the leftover commands may have returned tickets; their samples are let go here.
    Collect();
}

AudioMixer::Parameter* AudioMixer::Find(std::string_view name) {
    for (Parameter& p : _parameters) {
        if (name == p.name) return &p;
    }
    return nullptr;
}

const AudioMixer::Parameter* AudioMixer::Find(std::string_view name) const {
    return const_cast<AudioMixer*>(this)->Find(name);
}

// Stores the value as given. The Pad range is applied only in ApplyParameters, so a
// "PadPitchShifter" of 10 reads back as 10 but works as 4.
bool AudioMixer::SetFloat(std::string_view name, float value) {
    Parameter* p = Find(name);
    if (!p || !std::isfinite(value)) return false;
    p->value.store(value);
    return true;
}

void AudioMixer::ResetRunState() {
    for (Parameter& p : Main()._parameters) p.value.store(p.initial);
}

bool AudioMixer::GetFloat(std::string_view name, float* value) const {
    const Parameter* p = Find(name);
    if (!p) return false;
    if (value) *value = p->value.load();
    return true;
}

void AudioMixer::SetGuitarRenderer(RenderCallback renderer) {
    FRETLINE_ASSERT_MAIN_THREAD();
    Collect();
    std::unique_ptr<RenderCallback> owner;
    if (renderer) owner = std::make_unique<RenderCallback>(std::move(renderer));
    // The new pointer is published before the old owner is retired; Retire relies on this order to
    // know that later renders cannot pick up the old one.
    _renderer.store(owner.get());
    Retire(std::shared_ptr<RenderCallback>(std::move(_rendererOwner)));
    _rendererOwner = std::move(owner);
}

int AudioMixer::AddTap(TapCallback tap) {
    FRETLINE_ASSERT_MAIN_THREAD();
    Collect();
    if (!tap) return -1;
    for (int id = 0; id < MAX_TAPS; ++id) {
        // A slot is free when it has no owner. RemoveTap empties the owner, so its id can be given
        // out again.
        if (_tapOwners[id]) continue;
        _tapOwners[id] = std::make_unique<TapCallback>(std::move(tap));
        _taps[id].store(_tapOwners[id].get());
        return id;
    }
    Log::Error("audio mixer: all " + std::to_string(MAX_TAPS) +
               " final-mix taps are in use; the tap was not added");
    return -1;
}

void AudioMixer::RemoveTap(int id) {
    FRETLINE_ASSERT_MAIN_THREAD();
    Collect();
    if (id < 0 || id >= MAX_TAPS || !_tapOwners[id]) return;
    _taps[id].store(nullptr);
    Retire(std::shared_ptr<TapCallback>(std::move(_tapOwners[id])));
}

// Takes an owner whose raw pointer is already unpublished. With an even count it is simply
// destroyed on return; with an odd one, say 7, it is kept until Collect sees another value.
void AudioMixer::Retire(std::shared_ptr<void> owner) {
    if (!owner) return;
    // The pointer was unpublished before this read. An even count means no
    // render is running, and any later one reads the new pointer.
    const std::uint64_t seq = _renderSeq.load();
    if (seq % 2 == 0) return;
    _retired.push_back({std::move(owner), seq});
}

void AudioMixer::Collect() {
    FRETLINE_ASSERT_MAIN_THREAD();
    std::uint32_t ticket = 0;
    while (_voices->TakeReturnedTicket(ticket)) _held.erase(ticket);
    if (_retired.empty()) return;
    const std::uint64_t seq = _renderSeq.load();
    // Any change of the count means the render that was running at retirement has ended, even if a
    // newer one is running now.
    std::erase_if(_retired, [seq](const Retired& r) { return r.seq != seq; });
}

int AudioMixer::RegisterSource(float volume) {
    FRETLINE_ASSERT_MAIN_THREAD();
    Collect();
    const int slot = _voices->Register(volume);
    if (slot < 0) {
        Log::Error("audio mixer: all " + std::to_string(AudioVoices::MAX_SOURCES) +
                   " audio source slots are in use");
    }
    return slot;
}

void AudioMixer::ReleaseSource(int slot) {
    FRETLINE_ASSERT_MAIN_THREAD();
    if (slot < 0) return;
    _voices->BeginRelease(slot);
    AudioCommand command;
    command.kind = AudioCommand::Kind::Release;
    command.slot = slot;
    Send(command);
}

// Ticket 0 means that no samples are held, so the counter skips it when it wraps around.
bool AudioMixer::Send(AudioCommand command, std::shared_ptr<const std::vector<float>> samples) {
    FRETLINE_ASSERT_MAIN_THREAD();
    Collect();
    if (samples) {
        command.ticket = _nextTicket++;
        if (_nextTicket == 0) _nextTicket = 1;
        // Held before the push, since the audio thread may start reading the samples as soon as
        // the command is in the queue.
        _held[command.ticket] = std::move(samples);
    }
    if (!_voices->Push(command)) {
        if (command.ticket != 0) _held.erase(command.ticket);
        Log::Error("audio mixer: the command queue is full; a request was dropped");
        return false;
    }
    // No device renders: the main thread is the consumer.
    if (!_running.load()) {
        _voices->ApplyCommands();
        Collect();
    }
    return true;
}

// Runs once per render, before its first piece. The effects are called only when a value differs
// from the one last applied.
void AudioMixer::ApplyParameters() noexcept {
    const float guitarPitch = _parameters[GUITAR_PITCH].value.load();
    if (guitarPitch != _appliedGuitarPitch) {
        _guitarShifter->SetRatio(guitarPitch);
        _appliedGuitarPitch = guitarPitch;
    }
    // Clamped before the comparison, so going from 5 to 8 counts as no change: both are 4.
    const float padCorrection =
        std::clamp(_parameters[PAD_PITCH].value.load(), MIN_PAD_CORRECTION, MAX_PAD_CORRECTION);
    if (padCorrection != _padCorrection) {
        // Leaving the bypass, the stream starts afresh (nothing it holds is
        // recent).
        if (_padCorrection == 1.0f) _padResampler->Reset();
        _padCorrection = padCorrection;
    }
    const float decay = _parameters[DECAY].value.load();
    if (decay != _appliedDecay) {
        _reverb->SetDecay(decay);
        _appliedDecay = decay;
    }
    _uiGain = DecibelsToGain(_parameters[UI].value.load());
}

void AudioMixer::Render(float* out, int frames, int channels) noexcept {
    DenormalGuard denormals;
    // Makes the count odd before any callback pointer is read; the increment at the end makes it
    // even again on every path.
    _renderSeq.fetch_add(1);
    if (frames > 0 && (!out || channels < 1)) {
        _misses.fetch_add(1);
    } else if (frames > 0 && (!_running.load() || _groups[0].empty())) {
        std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(frames) * channels);
        _misses.fetch_add(1);
    } else if (frames > 0) {
        _voices->ApplyCommands();
        ApplyParameters();
        // Read once, so all pieces of this render use the same renderer even if it is replaced
        // meanwhile.
        RenderCallback* renderer = _renderer.load();
        // With blocks of 256, a request for 1000 frames becomes pieces of 256, 256, 256 and 232.
        // Taps run afterwards and see the whole request at once.
        for (int done = 0; done < frames;) {
            const int piece = std::min(frames - done, _blockFrames);
            RenderPiece(out + static_cast<std::size_t>(done) * channels, piece, channels, renderer);
            done += piece;
        }
        _voices->PublishPositions();
        for (auto& slot : _taps) {
            if (TapCallback* tap = slot.load()) (*tap)(out, frames, channels);
        }
    }
    _renderSeq.fetch_add(1);
}

void AudioMixer::RenderPiece(float* out, int frames, int channels,
                             RenderCallback* renderer) noexcept {
    const std::size_t count = static_cast<std::size_t>(frames) * 2;
    float* guitar = _groups[static_cast<int>(AudioGroup::Guitar)].data();
    float* pad = _groups[static_cast<int>(AudioGroup::Pad)].data();
    float* ui = _groups[static_cast<int>(AudioGroup::Ui)].data();
    for (auto& group : _groups) std::fill_n(group.data(), count, 0.0f);

    // Must come before Mix: the renderer replaces the buffer's contents, while the voices are
    // added to them.
    if (renderer) (*renderer)(guitar, frames, 2);
    const bool correcting = _padCorrection != 1.0f;
    // While correcting, Pad is left out here, because MixCorrectedPad has to mix its voices at a
    // different frame count.
    unsigned touched =
        _voices->Mix({guitar, pad, ui}, frames,
                     correcting ? AudioVoices::ALL_GROUPS & ~PAD_BIT : AudioVoices::ALL_GROUPS);
    if (correcting) touched |= MixCorrectedPad(pad, frames);

    _guitarShifter->Process(guitar, frames);
    _reverb->Process(guitar, frames);
    // A group that holds nothing is left out of the sum rather than added as
    // zeros, so the Guitar group alone reaches the device bit for bit.
    const bool padLive = (touched & PAD_BIT) != 0 || correcting;
    const bool uiLive =
        (touched & (1u << static_cast<int>(AudioGroup::Ui))) != 0 && _uiGain != 0.0f;
    if (uiLive && _uiGain != 1.0f) {
        for (std::size_t i = 0; i < count; ++i) ui[i] *= _uiGain;
    }

    // Master: the sum of the groups, into the device's layout.
    for (int f = 0; f < frames; ++f) {
        float left = guitar[2 * f];
        float right = guitar[2 * f + 1];
        if (padLive) {
            left += pad[2 * f];
            right += pad[2 * f + 1];
        }
        if (uiLive) {
            left += ui[2 * f];
            right += ui[2 * f + 1];
        }
        float* o = out + static_cast<std::size_t>(f) * channels;
        if (channels == 1) {
            o[0] = 0.5f * (left + right);
            continue;
        }
        o[0] = left;
        o[1] = right;
        for (int c = 2; c < channels; ++c) o[c] = 0.0f;
    }
}

// Output frames are read at 1 / correction input frames each: a correction of 0.5 gives speed 2,
// so 256 frames need about 512 of input, within the capacity of 2 * 256 + 64 = 576.
unsigned AudioMixer::MixCorrectedPad(float* pad, int frames) noexcept {
    const double speed = 1.0 / static_cast<double>(_padCorrection);
    const int need = std::min(_padResampler->InputNeeded(frames, speed), PadInputCapacity());
    float* input = _padInput.data();
    // Zeroed first, so that frames no voice fills go into the resampler as silence and the stream
    // stays continuous.
    std::fill_n(input, static_cast<std::size_t>(need) * 2, 0.0f);
    const unsigned touched = _voices->Mix({nullptr, input, nullptr}, need, PAD_BIT);
    float* left = _padSplit[0].data();
    float* right = _padSplit[1].data();
    for (int f = 0; f < need; ++f) {
        left[f] = input[2 * f];
        right[f] = input[2 * f + 1];
    }
    const float* split[2] = {left, right};
    _padResampler->Push(split, need);
    float* pulled[2] = {_padOut[0].data(), _padOut[1].data()};
    // The ring holds all that is needed, so every frame comes; any that did
    // not would stay silent in the zeroed group buffer.
    const int got = _padResampler->Pull(pulled, frames, speed);
    for (int f = 0; f < got; ++f) {
        pad[2 * f] = pulled[0][f];
        pad[2 * f + 1] = pulled[1][f];
    }
    return touched;
}

}  // namespace platform
