// The voice mixer and song sequencer: mixes up to 32 sample voices into the
// Guitar group's buffer in the audio callback, owns the sample clock (output
// frames rendered while the song plays), the song's play flag, the loaded
// song's note-on list and the per-string gain envelopes of Song2 mode.
//
// Voices start live (AddVoice(note, string): at the current clock, held back
// by the input's onset within a burst of touches, see InputOnset) or
// scheduled (a note-on of the loaded song whose time falls in the buffer
// being rendered: at the event's own clock position). A new voice on a string
// fades out the one sounding there over `fsl` frames; a full table drops the
// new voice. The mix is a plain sum clipped to [−1, 1].
//
// Threads.
// - The voice table (`voices2`) and the gain envelopes are written by the
//   audio thread only. Main-thread AddVoice, Touch, FadeAll and ForceStop are
//   requests: AddVoice and Touch go through a lock-free single-producer
//   queue, FadeAll and ForceStop are generation counters (so they are never
//   lost and keep their order with the queued adds); the callback applies
//   them first, so they take effect no later than the next buffer.
// - `sample`, `play`, `v2c` are seq_cst atomics. `v2c` is written by the
//   audio thread only: it reflects the table as of the last callback. The
//   clock is advanced once per buffer; a main-thread write made while a
//   buffer renders wins over that buffer's advance.
// - The note-on list reaches the audio thread as an immutable snapshot
//   behind an atomic pointer; re-timing builds a new snapshot of new event
//   copies, and the old one is freed on a non-audio thread once no callback
//   can still be reading it.
// - Song operations (loading, re-timing, bpm, totalTime, GrabTrackSamples)
//   may run on any thread but the audio thread; they serialize on a mutex
//   the audio thread never takes.
// - The callback is noexcept, allocates nothing and locks nothing.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/IMIDI2AudioSource.h"
#include "audio/Voice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SpscQueue.h"
#include "platform/media/SongFile.h"
#include "platform/scene/Component.h"

namespace Midi {

class MIDIPlayer : public platform::Component {
  public:
    static constexpr int CHANNELS = 2;
    static constexpr int STRINGS = 6;
    static constexpr int v32 = 32;

    // Scene defaults, chosen for samples at 44 100 Hz: a cut-off voice fades
    // over 50 ms (no click); a touched string swells to full level in 10 ms
    // (441 frames) and falls back to silence over 0.5 s (22 050 frames).
    static constexpr float DEFAULT_FADE = 0.05f;
    static constexpr float DEFAULT_FADEIN = 1.0f / 441.0f;
    static constexpr float DEFAULT_ATTENUATION = 1.0f / 22050.0f;
    static constexpr float DEFAULT_GAIN = 0.5f;
    // The tempo of a song without a set-tempo event.
    static constexpr int DEFAULT_BPM = 120;
    // Main-thread adds and touches waiting for the audio thread.
    static constexpr std::size_t REQUESTS = 1024;
    // Frames the callback mixes at a time (a buffer of any length is split).
    static constexpr std::uint32_t MIX_CHUNK = 256;

    using NoteOnArray = std::vector<platform::SongEvent>;

    // Renders into `mixer`'s Guitar group (null: AudioMixer::Main()) from
    // its creation on. The mixer must outlive the component.
    explicit MIDIPlayer(platform::AudioMixer* mixer = nullptr);
    // Copies the configuration (mixer, gain, fade, fadein, attenuation).
    MIDIPlayer(const MIDIPlayer& other);
    ~MIDIPlayer() override;

    // ---- configuration (the scene's) ----
    // Master gain of every voice. any thread
    std::atomic<float> gain{DEFAULT_GAIN};
    // Seconds of the fade given to a cut-off voice; becomes `fsl` when a song
    // loads. main thread
    float fade = DEFAULT_FADE;
    // Per-frame rise of a touched string's level, and per-frame fall after
    // it reached 1 (Song2 mode). any thread
    std::atomic<float> fadein{DEFAULT_FADEIN};
    std::atomic<float> attenuation{DEFAULT_ATTENUATION};

    // ---- state ----
    // The voice table. audio thread (or any thread while no render runs)
    std::array<Voice, v32> voices2{};
    // The sample clock; `play`: the clock runs and song notes are scheduled;
    // `v2c`: occupied slots after the last callback. any thread
    std::atomic<std::uint32_t> sample{0};
    std::atomic<std::int32_t> v2c{0};
    std::atomic<bool> play{false};

    // The mixer of the scene; null before its creation and after it is gone.
    static inline MIDIPlayer* instance = nullptr;
    // The active sample bank (may be null). any thread
    static inline std::atomic<IMIDI2AudioSource*> inst{nullptr};
    // Song notes are never scheduled (Chords mode). any thread
    static inline std::atomic<bool> audioEngineOnly{false};
    // The per-string gain envelopes apply (Song2 mode). any thread
    static inline std::atomic<bool> song2{false};
    // Per string: [0] gain level, [1] per-frame slope. Written by the audio
    // thread at the end of each buffer; any thread may read.
    static std::array<std::array<std::atomic<double>, 2>, STRINGS> gains;
    // Fade length in frames (`fade` × rate, truncated): from the output rate
    // at the mixer's creation (when still 0), then from each song's load.
    static inline std::atomic<std::int32_t> fsl{0};
    // The output rate the loaded song was timed for.
    static inline std::atomic<int> sampleRate{0};
    // The loaded song: the working copy (times in samples) and the origin
    // copy (times in ticks). Null before the first load. Song operations only.
    static inline std::shared_ptr<platform::SongFile> midi;
    static inline std::shared_ptr<platform::SongFile> originMidi;
    // Back to the start of the run (tests and fresh runs): no instance, no
    // active bank, both switches off, `fsl` and the rate 0, no song, every
    // string envelope silent. Not the audio thread; no mixer may be
    // rendering through a MIDIPlayer meanwhile.
    static void ResetRunState();

    // ---- voices ----
    // Starts a live voice of `note` on string `stringIndexInArray` at the
    // clock of the buffer that takes the request (the audio thread's, which
    // a rewind since the call may have moved), with the active bank's
    // samples; it begins
    // InputOnset::Seconds() later (in frames of the mixer's output rate) than
    // a voice asked for by the first event of the same batch of input. No voice, and one log
    // line per note, when there is no mixer or bank or the bank has no
    // samples for the note. main thread
    static void AddVoice(std::uint8_t note, int stringIndexInArray);
    // Asks the audio thread to place `voice` (slot choice as in the
    // callback). Dropped, and counted, when the request queue is full.
    // main thread
    void AddVoice(const Voice& voice);
    // Sets string `idx`'s slope to `fadein`; its level is left as it is.
    // Ignored for an index outside 0–5. main thread
    static void Touch(int idx);
    // play := false, then every occupied slot fades over `fsl`. main thread
    void FadeAll();
    // Every slot freed at once, v2c := 0, play := false; no fade. main thread
    void ForceStop();
    // any thread
    void Stop() { play.store(false); }
    void Play() { play.store(true); }
    void Reset() { sample.store(0); }

    // 1 for value ≥ 1, else max(value, −1), as float.
    static float Clamp_minus11(double value);

    // The audio callback: replaces the first two channels of each frame of
    // the interleaved `buffer` (frames = size ÷ channels) with the mix; a
    // one-channel buffer gets the mean of the two. Leaves the buffer as it
    // is when the song is stopped and no voice sounds. One audio thread.
    void AudioCallback(std::span<float> buffer, int channels) noexcept;

    // ---- song ----
    // Parses the bytes of a Standard MIDI File; nullopt, with the reason in
    // `error`, for bytes that are not one. any thread
    static std::optional<platform::SongFile> GetMidi(std::span<const std::uint8_t> bytes,
                                                     std::string* error = nullptr);
    // A song made ready away from the main thread: both parses merged and
    // folded, not yet timed, and the note numbers its samples are needed for.
    struct PreparedSong {
        platform::SongFile origin;
        platform::SongFile working;
        int rate = 0;
        std::vector<std::uint8_t> notes;
    };
    // Merges and folds two separate parses of the same file into [lower,
    // upper] for a mixer running at `rate`. Touches no mixer and no song
    // state. nullopt (a log line) for a rate below 1, a division that is not
    // ticks per quarter, or parses that differ. any thread
    static std::optional<PreparedSong> PrepareSong(platform::SongFile origin,
                                                   platform::SongFile midiFile, int rate,
                                                   std::uint8_t lower, std::uint8_t upper);
    // Makes a prepared song the loaded one: the active bank decodes its notes
    // first, so no note is due before its samples are there; then the song
    // replaces the loaded one (`midiFile` the working copy, `origin` the
    // tempo reference, `sampleRate` := its rate) and PostLoad(). main thread
    void InstallSong(PreparedSong song);
    // PrepareSong, then InstallSong on `instance`. Returns the mixer, or null
    // (nothing replaced, a log line) without a mixer or when PrepareSong
    // refuses. main thread
    static MIDIPlayer* LoadMidiNMT(platform::SongFile origin, platform::SongFile midiFile, int rate,
                                   std::uint8_t lower, std::uint8_t upper);
    // The same from the bytes, parsed twice here, for this mixer's output
    // rate and the active bank's range. False when it did not load. main
    // thread
    bool LoadMidi(std::span<const std::uint8_t> bytes);
    // Times the song at its own tempo (DEFAULT_BPM without a set-tempo
    // event), clock := 0, fsl := fade × sampleRate.
    void PostLoad();
    // The origin copy's first tempo (DEFAULT_BPM without one; 0 with no
    // song). It does not change with the tempo in force.
    int bpm() const;
    // Re-times the working copy for `v` beats per minute (values below 1
    // count as 1) and publishes a new note-on list; the clock is not moved.
    // Nothing without a song.
    void SetBpm(int v);
    // Sample position of the working copy's last event; 0 with no song.
    std::uint32_t totalTime() const;
    // Notes of the note-on events lying exactly on the current clock.
    std::vector<std::uint8_t> currentMidiNotes() const;
    // Has the active bank decode every note of the note-on list. main thread
    void GrabTrackSamples();
    // The output rate of the mixer this player renders into. any thread
    int OutputSampleRate() const { return _mixer->OutputSampleRate(); }
    // The note-on list in force (copies, in time order); never null.
    std::shared_ptr<const NoteOnArray> NoteOn() const;

    // Takes `bank` out of use before it is freed: it stops being `inst`,
    // the mixer's voices are stopped, and this returns once no callback can
    // still read the bank's samples; an action waiting for the bank to fall
    // silent (WhenSilent) is dropped. main thread
    static void ReleaseBank(const IMIDI2AudioSource* bank);
    // Runs `action` once no voice can read `bank`'s samples any more, without
    // cutting any voice short: `bank` is not the active bank, and a callback
    // that began after that was seen has ended with no voice of the bank in
    // the table. Checked each frame (OnFrame); the action runs there, once.
    // A second call for the same bank replaces the waiting action. Nothing
    // runs while no callback runs. main thread
    void WhenSilent(const IMIDI2AudioSource* bank, std::function<void()> action);

    // Song notes skipped for want of cached samples; voices dropped because
    // the table or the request queue was full. any thread
    std::uint64_t MissedNoteCount() const { return _missedNotes.load(); }
    std::uint64_t DroppedVoiceCount() const { return _droppedVoices.load(); }
    // Audio callbacks begun; live voice requests the callbacks have taken
    // (placed or dropped) and the number of the callback (counting from 1)
    // that took the latest. For measuring how soon a touch reaches the mixer.
    // any thread
    std::uint64_t CallbacksBegun() const { return (_callbackSeq.load() + 1) / 2; }
    std::uint64_t LiveVoicesTaken() const { return _liveTaken.load(); }
    std::uint64_t LastLiveVoiceCallback() const { return _lastLiveCallback.load(); }

  protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

  private:
    struct Request {
        enum class Kind : std::uint8_t { Add, Touch };
        Kind kind = Kind::Add;
        // A live note of a player's touch (counted in LiveVoicesTaken).
        bool live = false;
        Voice voice{};
        std::int32_t idx = 0;
        // The stop and fade-all generations in force when it was made.
        std::uint64_t stopGeneration = 0;
        std::uint64_t fadeGeneration = 0;
    };
    // Lets the mixer's render slot reach the component while it lives.
    struct Gate {
        std::atomic<MIDIPlayer*> target{nullptr};
        std::atomic<int> inFlight{0};
    };
    // What one callback mixes with (read once per buffer).
    struct MixSettings {
        double gain = 0.0;
        double fall = 0.0;
        bool envelopes = false;
        bool playing = false;
        int channels = 2;
    };
    struct Retired {
        std::shared_ptr<const NoteOnArray> list;
        std::uint64_t seq;
    };
    // An action of WhenSilent. `after`: the callback count (_callbackSeq)
    // from which the table is known to hold what it did once the bank was
    // no longer active; 0 until then.
    struct Silence {
        const IMIDI2AudioSource* bank = nullptr;
        std::function<void()> action;
        std::uint64_t after = 0;
    };

    // ---- audio thread ----
    void ApplyRequests(double (&slopes)[STRINGS]) noexcept;
    void ApplyGenerations(std::uint64_t stopGeneration, std::uint64_t fadeGeneration) noexcept;
    void ClearTable() noexcept;
    void FadeTable() noexcept;
    // The slot choice: fade the first unfaded voice on the same string, then
    // take the first free slot (or drop the voice). The slot, or -1.
    int PlaceVoice(const Voice& voice) noexcept;
    void Schedule(std::uint32_t clock, std::uint32_t frames) noexcept;
    // Mixes `frames` (≤ MIX_CHUNK) frames into `out` from sample clock
    // `clock`, advancing the string envelopes and the voices.
    void MixChunk(const MixSettings& mix, double (&levels)[STRINGS], double (&slopes)[STRINGS],
                  float* out, std::uint32_t frames, std::uint32_t clock,
                  std::int32_t& count) noexcept;

    // ---- song (with _songLock held) ----
    void RetimeLocked(int v);
    void PublishNoteOn(std::shared_ptr<const NoteOnArray> list);
    void CollectRetired();
    bool PushRequest(const Request& request);
    void Install();
    void Uninstall();

    platform::AudioMixer* _mixer;
    std::shared_ptr<Gate> _gate;
    bool _installed = false;

    platform::SpscQueue<Request, REQUESTS> _requests;
    std::atomic<std::uint64_t> _stopGeneration{0};
    std::atomic<std::uint64_t> _fadeGeneration{0};
    // Audio thread: the generations already applied.
    std::uint64_t _appliedStop = 0;
    std::uint64_t _appliedFade = 0;

    // Odd while a callback runs.
    std::atomic<std::uint64_t> _callbackSeq{0};
    std::atomic<const NoteOnArray*> _noteOn{nullptr};
    std::shared_ptr<const NoteOnArray> _noteOnOwner;
    std::vector<Retired> _retired;
    // Main thread.
    std::vector<Silence> _whenSilent;
    // Each slot's Voice::source as the last callback left the table: written
    // (relaxed) by the audio thread before the callback's closing count.
    std::array<std::atomic<const IMIDI2AudioSource*>, v32> _slotSources{};

    std::atomic<std::uint64_t> _missedNotes{0};
    std::atomic<std::uint64_t> _droppedVoices{0};
    std::atomic<std::uint64_t> _liveTaken{0};
    std::atomic<std::uint64_t> _lastLiveCallback{0};
    std::bitset<256> _reportedNotes;
    bool _reportedNoBank = false;
    bool _reportedFullQueue = false;

    // Serializes the song operations (never taken on the audio thread).
    static std::recursive_mutex _songLock;
    // Callbacks of any mixer running now (for ReleaseBank).
    static inline std::atomic<int> _callbacksRunning{0};
};

}  // namespace Midi
