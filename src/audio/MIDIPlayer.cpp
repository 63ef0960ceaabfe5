// The voice mixer half of MIDIPlayer: requests, the slot choice, the audio
// callback. The song half is in MIDIPlayerSequencer.cpp.
#include "audio/MIDIPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "audio/MidiExtensions.h"
#include "platform/app/Log.h"
#include "platform/app/ThreadCheck.h"
#include "platform/audio/DenormalGuard.h"
#include "platform/audio/InputOnset.h"
#include "platform/audio/Pcm16.h"

namespace Midi {

std::array<std::array<std::atomic<double>, 2>, MIDIPlayer::STRINGS> MIDIPlayer::gains{};
std::recursive_mutex MIDIPlayer::_songLock;

namespace {

// Counts a callback as running from before it reads anything shared.
class Running {
  public:
    explicit Running(std::atomic<int>& counter) noexcept : _counter(counter) {
        _counter.fetch_add(1);
    }
    ~Running() { _counter.fetch_sub(1); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    std::atomic<int>& _counter;
};

void WaitUntilZero(const std::atomic<int>& counter) {
    while (counter.load() != 0) std::this_thread::yield();
}

// into[j] += gain * from[j] for j < count, the 16-bit samples widened to
// float as they are summed (the gain carries their scale). Fixed blocks
// vectorise at -O2 (whose cost model takes no loop that would need a scalar
// remainder); the remainder goes singly.
void AddScaled(float* __restrict into, const std::int16_t* __restrict from, float gain,
               std::size_t count) noexcept {
    constexpr std::size_t BLOCK = 16;
    std::size_t j = 0;
    for (; j + BLOCK <= count; j += BLOCK) {
        for (std::size_t k = 0; k < BLOCK; ++k)
            into[j + k] += gain * static_cast<float>(from[j + k]);
    }
    for (; j < count; ++j) into[j] += gain * static_cast<float>(from[j]);
}

// The same for `frames` two-channel frames, frame k at gains[k].
void AddFrameScaled(float* __restrict into, const std::int16_t* __restrict from,
                    const float* __restrict gains, std::size_t frames) noexcept {
    constexpr std::size_t BLOCK = 8;
    std::size_t k = 0;
    for (; k + BLOCK <= frames; k += BLOCK) {
        for (std::size_t b = 0; b < BLOCK; ++b) {
            into[2 * (k + b)] += gains[k + b] * static_cast<float>(from[2 * (k + b)]);
            into[2 * (k + b) + 1] += gains[k + b] * static_cast<float>(from[2 * (k + b) + 1]);
        }
    }
    for (; k < frames; ++k) {
        into[2 * k] += gains[k] * static_cast<float>(from[2 * k]);
        into[2 * k + 1] += gains[k] * static_cast<float>(from[2 * k + 1]);
    }
}

}  // namespace

MIDIPlayer::MIDIPlayer(platform::AudioMixer* mixer)
    : _mixer(mixer ? mixer : &platform::AudioMixer::Main()), _gate(std::make_shared<Gate>()) {
    _noteOnOwner = std::make_shared<const NoteOnArray>();
    _noteOn.store(_noteOnOwner.get());
}

MIDIPlayer::MIDIPlayer(const MIDIPlayer& other) : MIDIPlayer(other._mixer) {
    gain.store(other.gain.load());
    fade = other.fade;
    fadein.store(other.fadein.load());
    attenuation.store(other.attenuation.load());
}

MIDIPlayer::~MIDIPlayer() {
    Uninstall();
    if (instance == this) instance = nullptr;
}

void MIDIPlayer::OnCreate() {
    instance = this;
    // Live voices fade from the start, not only once a song has loaded.
    if (fsl.load() == 0)
        fsl.store(static_cast<std::int32_t>(fade * static_cast<float>(_mixer->OutputSampleRate())));
    Install();
}

void MIDIPlayer::OnDestroy() {
    Uninstall();
    if (instance == this) instance = nullptr;
}

void MIDIPlayer::OnFrame() {
    if (_whenSilent.empty()) return;
    const IMIDI2AudioSource* active = inst.load();
    const std::uint64_t seq = _callbackSeq.load();
    std::vector<std::function<void()>> ready;
    for (auto it = _whenSilent.begin(); it != _whenSilent.end();) {
        Silence& waiting = *it;
        if (waiting.bank == active) {
            waiting.after = 0;
        } else if (waiting.after == 0) {
            // The next callback to begin applies every request made so far
            // (voices of the bank among them); once it has ended, the slot
            // sources show what it left. seq is odd while one runs.
            waiting.after = seq + (seq % 2 == 0 ? 2 : 3);
        } else if (seq >= waiting.after) {
            bool sounding = false;
            for (const auto& source : _slotSources)
                sounding = sounding || source.load(std::memory_order_relaxed) == waiting.bank;
            if (!sounding) {
                ready.push_back(std::move(waiting.action));
                it = _whenSilent.erase(it);
                continue;
            }
        }
        ++it;
    }
    // Run after the pass: an action may call WhenSilent.
    for (const auto& action : ready) action();
}

void MIDIPlayer::WhenSilent(const IMIDI2AudioSource* bank, std::function<void()> action) {
    FRETLINE_ASSERT_MAIN_THREAD();
    if (!bank || !action) return;
    for (Silence& waiting : _whenSilent) {
        if (waiting.bank == bank) {
            waiting.action = std::move(action);
            return;
        }
    }
    _whenSilent.push_back(Silence{bank, std::move(action), 0});
}

void MIDIPlayer::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) ForceStop();
}

void MIDIPlayer::OnApplicationPause(bool paused) {
    if (paused) ForceStop();
}

void MIDIPlayer::Install() {
    if (_installed) return;
    _gate->target.store(this);
    _mixer->SetGuitarRenderer([gate = _gate](float* buffer, int frames, int channels) {
        Running running(gate->inFlight);
        MIDIPlayer* target = gate->target.load();
        if (!target || channels < 1 || frames < 1) return;
        target->AudioCallback(std::span<float>(buffer, static_cast<std::size_t>(frames) *
                                                           static_cast<std::size_t>(channels)),
                              channels);
    });
    _installed = true;
}

void MIDIPlayer::Uninstall() {
    if (!_installed) return;
    _installed = false;
    // After this no render reaches the component: a render that loaded the
    // old target is counted in inFlight until it returns.
    _gate->target.store(nullptr);
    WaitUntilZero(_gate->inFlight);
    _mixer->SetGuitarRenderer({});
}

// ---- main-thread requests ----

void MIDIPlayer::ResetRunState() {
    FRETLINE_ASSERT_NOT_AUDIO_THREAD();
    std::lock_guard lock(_songLock);
    instance = nullptr;
    inst.store(nullptr);
    audioEngineOnly.store(false);
    song2.store(false);
    fsl.store(0);
    sampleRate.store(0);
    midi.reset();
    originMidi.reset();
    for (auto& row : gains) {
        row[0].store(0.0);
        row[1].store(0.0);
    }
}

void MIDIPlayer::AddVoice(std::uint8_t note, int stringIndexInArray) {
    FRETLINE_ASSERT_MAIN_THREAD();
    MIDIPlayer* player = instance;
    if (!player) return;
    IMIDI2AudioSource* bank = inst.load();
    if (!bank) {
        if (!player->_reportedNoBank) {
            player->_reportedNoBank = true;
            platform::Log::Warning("voice mixer: no sample bank; live notes are not played");
        }
        return;
    }
    const std::span<const std::int16_t> data = bank->GetSamples(note);
    if (data.size() < CHANNELS) {
        if (!player->_reportedNotes[note]) {
            player->_reportedNotes[note] = true;
            platform::Log::Warning("voice mixer: the sample bank has no samples for note " +
                                   std::to_string(note) + "; it is not played");
        }
        return;
    }
    Voice voice;
    voice.data = data.data();
    // The audio thread sets the start as it takes the request.
    voice.p = 0;
    voice.nl = static_cast<std::uint32_t>(data.size() / CHANNELS - 1);
    voice.idx = stringIndexInArray;
    voice.source = bank;
    voice.delay = static_cast<std::uint32_t>(std::lround(
        platform::InputOnset::Seconds() * static_cast<double>(player->_mixer->OutputSampleRate())));
    Request request;
    request.voice = voice;
    request.live = true;
    if (!player->PushRequest(request)) player->_droppedVoices.fetch_add(1);
}

void MIDIPlayer::AddVoice(const Voice& voice) {
    FRETLINE_ASSERT_MAIN_THREAD();
    if (voice.IsFree()) return;
    Request request;
    request.kind = Request::Kind::Add;
    request.voice = voice;
    if (!PushRequest(request)) _droppedVoices.fetch_add(1);
}

void MIDIPlayer::Touch(int idx) {
    FRETLINE_ASSERT_MAIN_THREAD();
    MIDIPlayer* player = instance;
    if (!player || idx < 0 || idx >= STRINGS) return;
    Request request;
    request.kind = Request::Kind::Touch;
    request.idx = idx;
    player->PushRequest(request);
}

void MIDIPlayer::FadeAll() {
    FRETLINE_ASSERT_MAIN_THREAD();
    play.store(false);
    _fadeGeneration.fetch_add(1);
}

void MIDIPlayer::ForceStop() {
    FRETLINE_ASSERT_MAIN_THREAD();
    play.store(false);
    _stopGeneration.fetch_add(1);
}

bool MIDIPlayer::PushRequest(const Request& request) {
    Request stamped = request;
    stamped.stopGeneration = _stopGeneration.load();
    stamped.fadeGeneration = _fadeGeneration.load();
    if (_requests.TryPush(stamped)) return true;
    if (!_reportedFullQueue) {
        _reportedFullQueue = true;
        platform::Log::Warning("voice mixer: request queue full (is the audio device running?)");
    }
    return false;
}

void MIDIPlayer::ReleaseBank(const IMIDI2AudioSource* bank) {
    FRETLINE_ASSERT_MAIN_THREAD();
    if (!bank) return;
    IMIDI2AudioSource* expected = const_cast<IMIDI2AudioSource*>(bank);
    inst.compare_exchange_strong(expected, nullptr);
    // Voices may point into the bank's cache: any callback from here on
    // clears the table before it mixes.
    if (instance) {
        instance->ForceStop();
        std::erase_if(instance->_whenSilent,
                      [bank](const Silence& waiting) { return waiting.bank == bank; });
    }
    WaitUntilZero(_callbacksRunning);
}

float MIDIPlayer::Clamp_minus11(double value) {
    if (value >= 1.0) return 1.0f;
    return static_cast<float>(std::max(value, -1.0));
}

// ---- audio thread ----

void MIDIPlayer::ClearTable() noexcept {
    voices2.fill(Voice{});
    v2c.store(0);
}

void MIDIPlayer::FadeTable() noexcept {
    const int fadeFrames = fsl.load();
    for (Voice& slot : voices2) {
        if (!slot.IsFree()) slot = Extensions::Fade(slot, fadeFrames);
    }
}

void MIDIPlayer::ApplyGenerations(std::uint64_t stopGeneration,
                                  std::uint64_t fadeGeneration) noexcept {
    if (stopGeneration > _appliedStop) {
        ClearTable();
        _appliedStop = stopGeneration;
    }
    if (fadeGeneration > _appliedFade) {
        FadeTable();
        _appliedFade = fadeGeneration;
    }
}

void MIDIPlayer::ApplyRequests(double (&slopes)[STRINGS]) noexcept {
    ApplyGenerations(_stopGeneration.load(), _fadeGeneration.load());
    Request request;
    while (_requests.TryPop(request)) {
        if (request.live) {
            _lastLiveCallback.store((_callbackSeq.load() + 1) / 2);
            _liveTaken.fetch_add(1);
        }
        // A request made before a stop is void; one made after a stop or a
        // fade that is not applied yet applies that first.
        if (request.stopGeneration < _appliedStop) continue;
        ApplyGenerations(request.stopGeneration, request.fadeGeneration);
        switch (request.kind) {
            case Request::Kind::Add: {
                // A live voice starts at the clock this buffer renders from:
                // the main thread's reading may since have been rewound (a
                // reset, a load), and a start ahead of a stopped clock would
                // never come.
                if (request.live) request.voice.start = sample.load();
                const int slot = PlaceVoice(request.voice);
                // Made before a fade-all that is applied already: it fades too.
                if (slot >= 0 && request.fadeGeneration < _appliedFade) {
                    voices2[static_cast<std::size_t>(slot)] =
                        Extensions::Fade(voices2[static_cast<std::size_t>(slot)], fsl.load());
                }
                break;
            }
            case Request::Kind::Touch:
                slopes[request.idx] = static_cast<double>(fadein.load());
                break;
        }
    }
}

int MIDIPlayer::PlaceVoice(const Voice& voice) noexcept {
    const int fadeFrames = fsl.load();
    for (Voice& slot : voices2) {
        if (!slot.IsFree() && !slot.f && slot.idx == voice.idx) {
            slot = Extensions::Fade(slot, fadeFrames);
            break;
        }
    }
    for (std::size_t j = 0; j < voices2.size(); ++j) {
        if (voices2[j].IsFree()) {
            voices2[j] = voice;
            v2c.store(v2c.load() + 1);
            return static_cast<int>(j);
        }
    }
    _droppedVoices.fetch_add(1);
    return -1;
}

void MIDIPlayer::Schedule(std::uint32_t clock, std::uint32_t frames) noexcept {
    const NoteOnArray* list = _noteOn.load();
    IMIDI2AudioSource* bank = inst.load();
    if (!list || list->empty()) return;
    const std::uint64_t end = static_cast<std::uint64_t>(clock) + frames;
    // The list is in time order: the due events are one run of it.
    auto it =
        std::lower_bound(list->begin(), list->end(), clock,
                         [](const platform::SongEvent& e, std::uint32_t t) { return e.time < t; });
    for (; it != list->end() && it->time < end; ++it) {
        std::span<const std::int16_t> samples;
        if (!bank || !bank->GetSamplesAudioThread(it->note, samples) || samples.size() < CHANNELS) {
            _missedNotes.fetch_add(1);
            continue;
        }
        Voice voice;
        voice.data = samples.data();
        voice.start = it->time;
        voice.nl = static_cast<std::uint32_t>(samples.size() / CHANNELS - 1);
        voice.idx = bank->Strings(it->note);
        voice.source = bank;
        PlaceVoice(voice);
    }
}

void MIDIPlayer::MixChunk(const MixSettings& mix, double (&levels)[STRINGS],
                          double (&slopes)[STRINGS], float* out, std::uint32_t frames,
                          std::uint32_t clock, std::int32_t& count) noexcept {
    const int channels = mix.channels;
    const bool playing = mix.playing;
    const bool envelopes = mix.envelopes;
    // Every gain below scales a voice's 16-bit samples: it carries their
    // step, 1 / 32767, so the samples themselves are only widened.
    const double masterGain = mix.gain / static_cast<double>(platform::Pcm16::SCALE);
    // Voice-major: each voice adds its frames of the chunk into the
    // per-frame sums, slot after slot, so every frame's sum is still taken
    // in slot order 0..31. The sums are interleaved like the voice data, in
    // float: a voice without a fade or an envelope is then one scaled add of
    // contiguous samples (float keeps 24 bits, far below what 16-bit output
    // or the ear resolves, even over 32 voices).
    float sums[2 * MIX_CHUNK];
    std::fill_n(sums, 2 * frames, 0.0f);

    // The string levels in force at each frame of the chunk (they do not
    // depend on the voices), also as the gain of a voice that is not fading,
    // then the levels after the chunk. A string at rest keeps one level for
    // the whole chunk and has no rows.
    double levelAt[STRINGS][MIX_CHUNK];
    float levelGain[STRINGS][MIX_CHUNK];
    bool resting[STRINGS] = {};
    if (envelopes) {
        // A string's envelope depends on nothing but itself: string by
        // string, each row is written in order.
        const double fall = mix.fall;
        for (int s = 0; s < STRINGS; ++s) {
            double level = levels[s];
            double slope = slopes[s];
            if (slope == 0.0) {
                resting[s] = true;
                continue;
            }
            for (std::uint32_t i = 0; i < frames; ++i) {
                levelAt[s][i] = level;
                levelGain[s][i] = static_cast<float>(masterGain * level);
                if (level >= 1.0 && slope > 0.0) slope = -fall;
                if (level <= 0.0 && slope < 0.0) slope = 0.0;
                level += slope;
            }
            levels[s] = level;
            slopes[s] = slope;
        }
    }

    for (Voice& v : voices2) {
        if (v.IsFree()) continue;
        // First frame of the chunk the voice sounds in: one that has not
        // begun waits for its start on the running clock.
        std::uint32_t first = 0;
        if (v.p == 0 && v.start > clock) {
            if (!playing) continue;
            const std::uint32_t wait = v.start - clock;
            if (wait >= frames) continue;
            first = wait;
        }
        if (v.p == 0 && v.delay > 0) {
            const std::uint32_t room = frames - first;
            if (v.delay >= room) {
                v.delay -= room;
                continue;
            }
            first += v.delay;
            v.delay = 0;
        }
        const std::int64_t remaining =
            static_cast<std::int64_t>(v.nl) - static_cast<std::int64_t>(v.p) + 1;
        const std::uint32_t room = frames - first;
        const bool ends = remaining < static_cast<std::int64_t>(room);
        const std::uint32_t count32 =
            ends ? static_cast<std::uint32_t>(std::max<std::int64_t>(remaining, 0)) : room;
        const std::int16_t* data = v.data + static_cast<std::size_t>(v.p) * CHANNELS;
        const bool fading = v.f && v.fl > 0;
        const bool enveloped = envelopes && v.idx >= 0 && v.idx < STRINGS;
        float* sum = sums + 2 * first;
        float frameGains[MIX_CHUNK];
        if (!fading && !enveloped) {
            AddScaled(sum, data, static_cast<float>(masterGain), 2 * std::size_t{count32});
        } else if (!fading) {
            if (resting[v.idx]) {
                AddScaled(sum, data, static_cast<float>(masterGain * levels[v.idx]),
                          2 * std::size_t{count32});
            } else {
                AddFrameScaled(sum, data, levelGain[v.idx] + first, count32);
            }
        } else {
            const bool steady = enveloped && resting[v.idx];
            const double* level = enveloped && !steady ? levelAt[v.idx] + first : nullptr;
            const double steadyLevel = steady ? levels[v.idx] : 1.0;
            const double fadeLength = static_cast<double>(v.fl);
            for (std::uint32_t k = 0; k < count32; ++k) {
                const std::int32_t into = v.p + static_cast<std::int32_t>(k) - v.fs;
                double g = masterGain * (1.0 - static_cast<double>(into) / fadeLength);
                g *= level ? level[k] : steadyLevel;
                frameGains[k] = static_cast<float>(g);
            }
            AddFrameScaled(sum, data, frameGains, count32);
        }
        if (ends) {
            v = Voice{};
            --count;
        } else {
            v.p += static_cast<std::int32_t>(count32);
        }
    }

    const auto stride = static_cast<std::size_t>(channels);
    if (channels >= 2) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            float* frame = out + i * stride;
            frame[0] = Clamp_minus11(sums[2 * i]);
            frame[1] = Clamp_minus11(sums[2 * i + 1]);
        }
    } else {
        for (std::uint32_t i = 0; i < frames; ++i) {
            out[i] = Clamp_minus11((static_cast<double>(sums[2 * i]) + sums[2 * i + 1]) * 0.5);
        }
    }
}

void MIDIPlayer::AudioCallback(std::span<float> buffer, int channels) noexcept {
    Running running(_callbacksRunning);
    _callbackSeq.fetch_add(1);
    platform::DenormalGuard denormals;

    double levels[STRINGS];
    double slopes[STRINGS];
    for (int s = 0; s < STRINGS; ++s) {
        levels[s] = gains[s][0].load(std::memory_order_relaxed);
        slopes[s] = gains[s][1].load(std::memory_order_relaxed);
    }
    ApplyRequests(slopes);

    const bool playing = play.load();
    if (channels >= 1 && (playing || v2c.load() != 0)) {
        const auto stride = static_cast<std::size_t>(channels);
        const auto n = static_cast<std::uint32_t>(buffer.size() / stride);
        const std::uint32_t clockAtStart = sample.load();
        std::uint32_t clock = clockAtStart;
        if (!audioEngineOnly.load() && playing) Schedule(clock, n);

        MixSettings mix;
        mix.gain = gain.load();
        mix.envelopes = song2.load();
        mix.fall = attenuation.load();
        mix.playing = playing;
        mix.channels = channels;
        std::int32_t count = v2c.load();
        for (std::uint32_t done = 0; done < n;) {
            const std::uint32_t frames = std::min<std::uint32_t>(n - done, MIX_CHUNK);
            MixChunk(mix, levels, slopes, buffer.data() + done * stride, frames, clock, count);
            done += frames;
            // The clock wraps as a 32-bit counter, frame by frame.
            if (playing) clock += frames;
        }
        v2c.store(count);
        // A clock moved by the main thread during this buffer keeps its new
        // value.
        std::uint32_t expected = clockAtStart;
        if (playing) sample.compare_exchange_strong(expected, clock);
    }

    for (int s = 0; s < STRINGS; ++s) {
        gains[s][0].store(levels[s], std::memory_order_relaxed);
        gains[s][1].store(slopes[s], std::memory_order_relaxed);
    }
    for (std::size_t i = 0; i < voices2.size(); ++i)
        _slotSources[i].store(voices2[i].source, std::memory_order_relaxed);
    _callbackSeq.fetch_add(1);
}

}  // namespace Midi
