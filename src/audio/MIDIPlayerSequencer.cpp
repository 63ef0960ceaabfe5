// The song half of MIDIPlayer: loading a song, timing it for a tempo, the
// note-on list handed to the audio thread.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "audio/MIDIPlayer.h"
#include "audio/MidiExtensions.h"
#include "platform/app/Log.h"
#include "platform/app/ThreadCheck.h"
#include "platform/media/SmfReader.h"

namespace Midi {

using platform::SmfReader;
using platform::SongFile;

std::optional<SongFile> MIDIPlayer::GetMidi(std::span<const std::uint8_t> bytes,
                                            std::string* error) {
    SmfReader::Result result = SmfReader::Parse(bytes);
    if (!result.file && error) *error = result.error;
    return std::move(result.file);
}

// Takes the rate and the range as arguments and touches no player state, so a refused song leaves
// the loaded one as it was.
std::optional<MIDIPlayer::PreparedSong> MIDIPlayer::PrepareSong(SongFile origin, SongFile midiFile,
                                                                int rate, std::uint8_t lower,
                                                                std::uint8_t upper) {
    FRETLINE_ASSERT_NOT_AUDIO_THREAD();
    if (rate < 1) {
        platform::Log::Error("song load: output rate " + std::to_string(rate) + " is not usable");
        return std::nullopt;
    }
    if (origin.ticksPerQuarter <= 0 || midiFile.ticksPerQuarter != origin.ticksPerQuarter) {
        platform::Log::Error("song load: the division is not in ticks per quarter note (" +
                             std::to_string(origin.ticksPerQuarter) + ")");
        return std::nullopt;
    }
    // Both parses get the same merge and fold, because RetimeLocked pairs their events by index.
    Extensions::ProcessMidi(midiFile, lower, upper);
    Extensions::ProcessMidi(origin, lower, upper);
    // A file without tracks merges into nothing: give it one empty track.
    if (midiFile.tracks.empty()) midiFile.tracks.emplace_back();
    if (origin.tracks.empty()) origin.tracks.emplace_back();
    if (midiFile.tracks[0].events.size() != origin.tracks[0].events.size()) {
        platform::Log::Error("song load: the two parses of the song differ");
        return std::nullopt;
    }
    PreparedSong song{std::move(origin), std::move(midiFile), rate, {}};
    for (const auto& event : SmfReader::NoteOns(song.working)) song.notes.push_back(event->note);
    return song;
}

void MIDIPlayer::InstallSong(PreparedSong song) {
    FRETLINE_ASSERT_MAIN_THREAD();
    // Samples are decoded before the new note list is published, and outside the lock, so a long
    // decode does not hold up its other users.
    if (IMIDI2AudioSource* bank = inst.load()) bank->LoadTrackSamples(song.notes);
    std::lock_guard lock(_songLock);
    // PostLoad turns ticks and the fade into frames with this rate, so it goes in first. PostLoad
    // locks _songLock again while it is held here, so the mutex has to be recursive.
    sampleRate.store(song.rate);
    midi = std::make_shared<SongFile>(std::move(song.working));
    originMidi = std::make_shared<SongFile>(std::move(song.origin));
    PostLoad();
}

MIDIPlayer* MIDIPlayer::LoadMidiNMT(SongFile origin, SongFile midiFile, int rate,
                                    std::uint8_t lower, std::uint8_t upper) {
    MIDIPlayer* player = instance;
    if (!player) {
        platform::Log::Error("song load: there is no voice mixer");
        return nullptr;
    }
    std::optional<PreparedSong> song =
        PrepareSong(std::move(origin), std::move(midiFile), rate, lower, upper);
    if (!song) return nullptr;
    player->InstallSong(std::move(*song));
    return player;
}

bool MIDIPlayer::LoadMidi(std::span<const std::uint8_t> bytes) {
    FRETLINE_ASSERT_MAIN_THREAD();
    IMIDI2AudioSource* bank = inst.load();
    if (!bank) {
        platform::Log::Error("song load: there is no sample bank");
        return false;
    }
    std::string error;
    std::optional<SongFile> origin = GetMidi(bytes, &error);
    // The bytes are parsed twice to get two separate event lists: the origin keeps its tick
    // deltas, the working one has its times overwritten with frames.
    std::optional<SongFile> working = origin ? GetMidi(bytes, &error) : std::nullopt;
    if (!working) {
        platform::Log::Error("song load: " + error);
        return false;
    }
    return LoadMidiNMT(std::move(*origin), std::move(*working), _mixer->OutputSampleRate(),
                       bank->lower(), bank->upper()) != nullptr;
}

void MIDIPlayer::PostLoad() {
    FRETLINE_ASSERT_NOT_AUDIO_THREAD();
    std::lock_guard lock(_songLock);
    if (!originMidi || !midi) return;
    const int tempo = SmfReader::FirstTempo(*originMidi).value_or(DEFAULT_BPM);
    RetimeLocked(tempo);
    sample.store(0);
    fsl.store(static_cast<std::int32_t>(fade * static_cast<float>(sampleRate.load())));
}

int MIDIPlayer::bpm() const {
    FRETLINE_ASSERT_NOT_AUDIO_THREAD();
    std::lock_guard lock(_songLock);
    if (!originMidi) return 0;
    // This is the file's own tempo; one given to SetBpm goes to midi->bpm and does not show here.
    return SmfReader::FirstTempo(*originMidi).value_or(DEFAULT_BPM);
}

void MIDIPlayer::SetBpm(int v) {
    FRETLINE_ASSERT_NOT_AUDIO_THREAD();
    std::lock_guard lock(_songLock);
    if (!originMidi || !midi) return;
    // The clock `sample` keeps its frame while the notes move: at 44100 Hz, frame 22050 is one
    // beat in at tempo 120 but half a beat in at 60.
    RetimeLocked(v);
}

// Starts from the origin's tick deltas, not from the earlier frames, so rounding does not build up
// over repeated tempo changes. The caller holds _songLock and has checked that both songs exist.
void MIDIPlayer::RetimeLocked(int v) {
    v = std::max(v, 1);
    const auto& source = originMidi->tracks[0].events;
    auto& target = midi->tracks[0].events;
    const auto rate = static_cast<std::uint64_t>(sampleRate.load());
    // Seconds per tick, with a 64-bit product so that a large tempo cannot overflow int. Tempo 120
    // at 480 ticks per quarter gives 60 / 57600, so 480 ticks at 44100 Hz add 22050 frames.
    const double perTick =
        60.0 / static_cast<double>(static_cast<std::int64_t>(v) * originMidi->ticksPerQuarter);
    constexpr double LAST = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t acc = 0;
    for (std::size_t i = 0; i < source.size() && i < target.size(); ++i) {
        const double d = perTick * static_cast<double>(source[i]->time * rate);
        // The running sum is cut to whole frames at each event: with the same numbers, two 1-tick
        // deltas of 45.9375 frames land on 45 and 90. Past the 32-bit range the time sticks at the
        // maximum, as converting a larger double is undefined.
        const double at = std::trunc(static_cast<double>(acc) + d);
        acc =
            at >= LAST ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(at);
        target[i]->time = acc;
    }
    midi->tracks[0].totalTime = target.empty() ? 0 : target.back()->time;
    midi->bpm = v;

    auto list = std::make_shared<NoteOnArray>();
    // The events are copied by value, so a later retiming of `midi` cannot change a list already
    // published.
    for (const auto& event : SmfReader::NoteOns(*midi)) list->push_back(*event);
    PublishNoteOn(std::move(list));
}

void MIDIPlayer::PublishNoteOn(std::shared_ptr<const NoteOnArray> list) {
    CollectRetired();
    // The pointer is stored before the count is read; the other way round, a callback could start
    // in between, take the old list and go unnoticed. With an even count the old list loses its
    // owner here on return.
    _noteOn.store(list.get());
    std::shared_ptr<const NoteOnArray> old = std::exchange(_noteOnOwner, std::move(list));
    // A callback that starts from here on reads the new list; one running
    // now (an odd count) may hold the old one until the count moves on.
    const std::uint64_t now = _callbackSeq.load();
    if (now % 2 == 1 && old) _retired.push_back({std::move(old), now});
}

void MIDIPlayer::CollectRetired() {
    const std::uint64_t now = _callbackSeq.load();
    // A list retired at count 7 goes once the count reads anything else, since the callback that
    // could hold it has ended by then.
    std::erase_if(_retired, [now](const Retired& r) { return r.seq != now; });
}

std::uint32_t MIDIPlayer::totalTime() const {
    FRETLINE_ASSERT_NOT_AUDIO_THREAD();
    std::lock_guard lock(_songLock);
    if (!midi) return 0;
    return static_cast<std::uint32_t>(midi->tracks[0].totalTime);
}

std::vector<std::uint8_t> MIDIPlayer::currentMidiNotes() const {
    FRETLINE_ASSERT_NOT_AUDIO_THREAD();
    const std::shared_ptr<const NoteOnArray> list = NoteOn();
    const std::uint32_t clock = sample.load();
    std::vector<std::uint8_t> notes;
    // The binary search needs the list in time order. Only onsets exactly on the clock count, so a
    // chord gives all its notes and a frame between onsets none.
    auto it =
        std::lower_bound(list->begin(), list->end(), clock,
                         [](const platform::SongEvent& e, std::uint32_t t) { return e.time < t; });
    for (; it != list->end() && it->time == clock; ++it) notes.push_back(it->note);
    return notes;
}

void MIDIPlayer::GrabTrackSamples() {
    FRETLINE_ASSERT_MAIN_THREAD();
    IMIDI2AudioSource* bank = inst.load();
    if (!bank) return;
    const std::shared_ptr<const NoteOnArray> list = NoteOn();
    std::vector<std::uint8_t> notes;
    notes.reserve(list->size());
    for (const auto& event : *list) notes.push_back(event.note);
    bank->LoadTrackSamples(notes);
}

// The shared pointer keeps the list alive for the caller after the lock is released, even if
// another is published meanwhile.
std::shared_ptr<const MIDIPlayer::NoteOnArray> MIDIPlayer::NoteOn() const {
    std::lock_guard lock(_songLock);
    return _noteOnOwner;
}

}  // namespace Midi
