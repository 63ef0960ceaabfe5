/*
 * Turns a MIDI file into either a printed note list or a rendered sound file, driven by
 * command-line arguments. Run parses them and hands over to Song or Render; both build a
 * LoadedSong, whose Load must succeed before its player or base tempo is read. Render also adds
 * the sample bank before it asks for the track's samples, then pulls blocks from the player's
 * audio callback and feeds them to the writer. The player, instrument and bank are reached partly
 * through static state, so one LoadedSong should exist at a time. Faults are told on the error
 * stream and returned as exit codes.
 */
#include "audio/tools/SongTool.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <latch>
#include <optional>
#include <system_error>

#include "audio/GStringsExtensions.h"
#include "audio/MIDIPlayer.h"
#include "audio/Sound.h"
#include "audio/tools/AudioFileWriter.h"
#include "platform/app/FileReader.h"
#include "platform/app/Printable.h"
#include "platform/audio/AudioMixer.h"
#include "platform/rx/ThreadPool.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace Midi {

namespace {

// The whole text must be a number: "44100x" parses as 44100 but stops before the end, so the
// result is false although value has been changed. Leading spaces and a plus sign are refused by
// from_chars.
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// from_chars also accepts "inf" and "nan", hence the isfinite test. A NaN let through would pass
// the range check in Parse, because both of its comparisons would be false.
bool ParseDouble(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(value);
}

// The song, loaded into a mixer of its own as the game loads it.
class LoadedSong {
  public:
    // The run state is reset first, so the new object goes into a fresh scene. The player is given
    // the address of this object's mixer, which is one reason a LoadedSong cannot be copied.
    LoadedSong() {
        platform::SceneManager::ResetRunState();
        _object = platform::SceneManager::Current().CreateObject("MIDIPlayer");
        player = _object->AddComponent<MIDIPlayer>(&_mixer);
    }
    // Runs before the members are destroyed, so the scene is reset while the mixer the player was
    // given still exists.
    ~LoadedSong() { platform::SceneManager::ResetRunState(); }
    LoadedSong(const LoadedSong&) = delete;
    LoadedSong& operator=(const LoadedSong&) = delete;

    // 0, or the exit code of the fault (already reported on `err`).
    int Load(const SongTool::Options& options, std::ostream& err) {
        const std::string file = platform::Printable(options.file);
        std::vector<std::uint8_t> bytes;
        if (const std::string fault =
                platform::FileReader::Read(options.file, bytes, SongTool::MAX_SONG_BYTES);
            !fault.empty()) {
            err << "fretline-tool: " << file << ": cannot read: " << fault << "\n";
            return SongTool::CODE_BAD_FILE;
        }
        std::string error;
        // The bytes are parsed twice to get two independent songs, since LoadMidiNMT takes over
        // both. The second parse is skipped when the first fails, which keeps the first reason in
        // error; a filled working therefore implies a filled origin.
        std::optional<platform::SongFile> origin = MIDIPlayer::GetMidi(bytes, &error);
        std::optional<platform::SongFile> working =
            origin ? MIDIPlayer::GetMidi(bytes, &error) : std::nullopt;
        if (!working) {
            err << "fretline-tool: " << file << ": not a MIDI file: " << error << "\n";
            return SongTool::CODE_BAD_FILE;
        }
        if (origin->ticksPerQuarter <= 0) {
            err << "fretline-tool: " << file
                << ": not a usable MIDI file: the division is not in ticks per quarter note\n";
            return SongTool::CODE_BAD_FILE;
        }
        // Set before the song is loaded. The setting is shared rather than held here: Song later
        // asks GetStringIdx for a string by note alone, without naming an instrument.
        GStrings::Extensions::SetInstrument(options.instrument);
        if (!MIDIPlayer::LoadMidiNMT(std::move(*origin), std::move(*working), options.rate,
                                     SongTool::LowestNote(options.instrument),
                                     SongTool::HighestNote(options.instrument))) {
            err << "fretline-tool: " << file << ": the song could not be loaded\n";
            return SongTool::CODE_BAD_FILE;
        }
        // Read before the offset is applied, so base stays the tempo as loaded. The change is cut
        // toward zero to whole beats: at 125, an offset of 0.25 gives 31.25, so 156, and -0.25
        // gives 94.
        base = player->bpm();
        if (options.tempoOffset != 0.0) {
            player->SetBpm(base + static_cast<int>(base * options.tempoOffset));
        }
        return 0;
    }

    // Adds the instrument's bank, its clips decoded now; false when not one
    // clip could be read.
    bool AddBank(Instrument instrument, std::ostream& err) {
        auto clips = Sound::ClipsFromAssets(
            std::string("samples/") + SongTool::InstrumentName(instrument),
            SongTool::LowestNote(instrument), SongTool::HighestNote(instrument));
        // The clips decode side by side on the shared pool.
        std::vector<char> ok(clips.size(), 0);
        // One count for each clip; with no clips the latch is open from the start and the wait
        // returns at once.
        std::latch done(static_cast<std::ptrdiff_t>(clips.size()));
        for (std::size_t i = 0; i < clips.size(); ++i) {
            // The task holds references to this function's locals, which is sound only because the
            // function waits for all tasks before it goes on. Each task writes its own char;
            // packed bits, as in vector<bool>, would make neighbouring writes race.
            platform::ThreadPool::Shared().Submit([&clip = clips[i], &ok = ok[i], &done] {
                try {
                    ok = clip->Load() ? 1 : 0;
                } catch (...) {
                    ok = 0;
                }
                // Stands outside the try block so that a load that throws is counted too; a missed
                // count would leave the wait below hanging for good.
                done.count_down();
            });
        }
        // Besides keeping the captured locals alive, the latch makes the workers' writes to ok
        // visible to the count that follows.
        done.wait();
        const int loaded = static_cast<int>(std::count(ok.begin(), ok.end(), 1));
        if (loaded == 0) {
            err << "fretline-tool: no samples of " << SongTool::InstrumentName(instrument)
                << " under assets/samples/" << SongTool::InstrumentName(instrument) << "\n";
            return false;
        }
        // A partial set is accepted. With 47 of the 49 acoustic clips loaded, the warning reports
        // 2 missing and the render goes on.
        if (loaded < static_cast<int>(clips.size())) {
            err << "fretline-tool: warning: " << clips.size() - static_cast<std::size_t>(loaded)
                << " sample(s) of " << SongTool::InstrumentName(instrument)
                << " missing; their notes are silent\n";
        }
        // The clip list is moved into the bank, so clips must not be used after this line.
        bank = _object->AddComponent<Sound>(instrument, std::move(clips));
        MIDIPlayer::inst.store(bank);
        return true;
    }

    // Plain pointers to components of the scene object, not to be deleted here. bank stays null
    // until AddBank succeeds.
    MIDIPlayer* player = nullptr;
    Sound* bank = nullptr;
    int base = 0;

  private:
    platform::AudioMixer _mixer;
    platform::GameObject* _object = nullptr;
};

// The carriage return redraws the same line, so the caller must end it with a newline. A total of
// zero counts as finished, which avoids a division by zero, and the part is capped at 1 because
// the clock runs past the end during ring-out. For 25 of 200 the bar shows 5 marks, 35 spaces and
// 12%.
void DrawProgress(std::ostream& err, std::uint64_t done, std::uint64_t total) {
    constexpr int WIDTH = 40;
    const double part =
        total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    const int filled = static_cast<int>(part * WIDTH);
    err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
        << std::string(static_cast<std::size_t>(WIDTH - filled), ' ') << "] "
        << static_cast<int>(part * 100.0) << "%" << std::flush;
}

}  // namespace

// The name serves both as the value of --instrument and as the folder under samples, so changing
// one here changes both. The last return covers a value that is none of the enumerators.
const char* SongTool::InstrumentName(Instrument instrument) {
    switch (instrument) {
        case Instrument::Acoustic:
            return "acoustic";
        case Instrument::Bass:
            return "bass";
        case Instrument::Electro:
            return "electro";
        case Instrument::Rock:
            return "rock";
    }
    return "acoustic";
}

// Together with HighestNote this bounds both the range given to LoadMidiNMT and the clips AddBank
// asks for, so the two stay in step: 28 to 67 is 40 clips for the bass, 40 to 88 is 49 for the
// others.
std::uint8_t SongTool::LowestNote(Instrument instrument) {
    return instrument == Instrument::Bass ? 28 : 40;
}

std::uint8_t SongTool::HighestNote(Instrument instrument) {
    return instrument == Instrument::Bass ? 67 : 88;
}

// Options and the file may come in any order after the command, and a repeated option takes its
// last value. On failure options may be partly filled, so it is to be used only after CODE_OK.
int SongTool::Parse(const std::vector<std::string>& args, Options& options, std::string& error) {
    using platform::Printable;
    options = Options{};
    if (args.empty()) {
        error = "no command";
        return CODE_FAILURE;
    }
    options.command = args[0];
    if (options.command != "song" && options.command != "render") {
        error = "unknown command '" + Printable(options.command) + "'";
        return CODE_FAILURE;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--instrument" || arg == "--rate" || arg == "--tempo-offset" || arg == "-o") {
            if (!hasValue) {
                error = Printable(arg) + " needs a value";
                return CODE_FAILURE;
            }
            // The next argument is taken as the value even if it starts with a dash, which is what
            // lets "--tempo-offset -0.25" work. Advancing i keeps the loop from reading it again
            // as an option.
            const std::string& value = args[++i];
            if (arg == "--instrument") {
                bool known = false;
                for (const Instrument g : {Instrument::Acoustic, Instrument::Bass,
                                           Instrument::Electro, Instrument::Rock}) {
                    if (value == InstrumentName(g)) {
                        options.instrument = g;
                        known = true;
                    }
                }
                if (!known) {
                    error = "unknown instrument '" + Printable(value) + "'";
                    return CODE_FAILURE;
                }
            } else if (arg == "--rate") {
                if (!ParseInt(value, options.rate) || options.rate < MIN_RATE ||
                    options.rate > MAX_RATE) {
                    error = "--rate needs a rate in Hz (" + std::to_string(MIN_RATE) + " to " +
                            std::to_string(MAX_RATE) + "), not '" + Printable(value) + "'";
                    return CODE_BAD_VALUE;
                }
            } else if (arg == "--tempo-offset") {
                if (!ParseDouble(value, options.tempoOffset) ||
                    options.tempoOffset < TEMPO_OFFSET_MIN ||
                    options.tempoOffset > TEMPO_OFFSET_MAX) {
                    error = "--tempo-offset needs a number from -0.5 to 0.5, not '" +
                            Printable(value) + "'";
                    return CODE_BAD_VALUE;
                }
            } else {
                options.output = value;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            // A file name that starts with a dash lands here too; it has to be given with a path,
            // as in "./-a.mid".
            error = "unknown option '" + Printable(arg) + "'";
            return CODE_FAILURE;
        } else if (options.file.empty()) {
            options.file = arg;
        } else {
            error = "unexpected argument '" + Printable(arg) + "'";
            return CODE_FAILURE;
        }
    }
    if (options.file.empty()) {
        error = "no MIDI file given";
        return CODE_FAILURE;
    }
    if (options.command == "render") {
        AudioFileWriter::Format format;
        if (options.output.empty()) {
            error = "render needs -o OUT.wav or -o OUT.mp3";
            return CODE_FAILURE;
        }
        // Checked here so that a wrong extension is refused before the song is loaded. The format
        // itself is dropped, and Render asks for it again.
        if (!AudioFileWriter::FormatOf(options.output, format)) {
            error = "the output must end in .wav or .mp3";
            return CODE_FAILURE;
        }
    }
    return CODE_OK;
}

int SongTool::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool progress) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << USAGE;
        // Testing the stream turns a failed write into a failing exit code.
        return out ? CODE_OK : CODE_FAILURE;
    }
    Options options;
    std::string error;
    if (const int code = Parse(args, options, error); code != CODE_OK) {
        err << "fretline-tool: " << error << "\n";
        // A value out of range is told on one line; a usage fault shows how.
        if (code == CODE_FAILURE) err << USAGE;
        return code;
    }
    if (options.command == "song") return Song(options, out, err);
    return Render(options, err, progress);
}

int SongTool::Song(const Options& options, std::ostream& out, std::ostream& err) {
    LoadedSong song;
    if (const int code = song.Load(options, err)) return code;
    const auto list = song.player->NoteOn();
    // Prints the tempo as loaded, even when --tempo-offset has changed the player's.
    out << "bpm " << song.base << " ticksPerQuarter " << MIDIPlayer::originMidi->ticksPerQuarter
        << " totalTime " << song.player->totalTime() << " notes " << list->size() << "\n";
    for (const auto& event : *list) {
        out << event.time << " " << static_cast<int>(event.note) << " "
            << GStrings::Extensions::GetStringIdx(event.note) << "\n";
    }
    return out ? CODE_OK : CODE_FAILURE;
}

int SongTool::Render(const Options& options, std::ostream& err, bool progress) {
    LoadedSong song;
    if (const int code = song.Load(options, err)) return code;
    if (!song.AddBank(options.instrument, err)) return CODE_FAILURE;
    song.player->GrabTrackSamples();

    // A song whose events lie hours apart would write for as long: refused
    // before anything is written.
    const std::uint64_t end = song.player->totalTime();
    const auto rate = static_cast<std::uint64_t>(options.rate);
    // The second bound keeps the song, its ring-out and one more block within a 32-bit sample
    // clock. The extra block is needed because the loop checks the clock only between blocks and
    // can overshoot its stop by part of one.
    const std::uint64_t limit = std::min<std::uint64_t>(
        MAX_RENDER_SECONDS * rate, UINT32_MAX - RENDER_FRAMES - RING_OUT_SECONDS * rate);
    AudioFileWriter::Format format = AudioFileWriter::Format::Wav;
    // The result can be ignored, since Parse has already accepted this extension.
    AudioFileWriter::FormatOf(options.output, format);
    // Ring-out frames are written as well, so they count against the WAV limit of 1073740799
    // frames, about 22369 s at 48000 Hz.
    const bool tooLongForWav = format == AudioFileWriter::Format::Wav &&
                               end + RING_OUT_SECONDS * rate > AudioFileWriter::MAX_WAV_FRAMES;
    if (end > limit || tooLongForWav) {
        const std::uint64_t most =
            end > limit ? limit / rate : AudioFileWriter::MAX_WAV_FRAMES / rate - RING_OUT_SECONDS;
        err << "fretline-tool: " << platform::Printable(options.file) << ": the song lasts "
            << end / rate << " s; a render may last at most " << most << " s"
            << (end > limit ? "" : " in a WAV file at this rate") << "\n";
        return CODE_BAD_FILE;
    }

    AudioFileWriter writer;
    // Opened only after the length checks, so a refused song creates no file.
    if (!writer.Open(options.output, options.rate)) {
        err << "fretline-tool: " << writer.error() << "\n";
        return CODE_FAILURE;
    }
    MIDIPlayer& player = *song.player;
    MIDIPlayer::audioEngineOnly.store(false);
    MIDIPlayer::song2.store(false);
    player.Reset();
    player.Play();
    std::vector<float> buffer(static_cast<std::size_t>(RENDER_FRAMES) * MIDIPlayer::CHANNELS);
    std::uint64_t blocks = 0;
    // The clock keeps running until it has passed the end and the last
    // voice has rung out, or the ring-out time is over.
    const std::uint64_t stop = end + RING_OUT_SECONDS * rate;
    bool written = true;
    // The comparison with end is inclusive, so a block starting exactly at the end is still mixed.
    // After that, sounding voices keep the loop going, but never beyond the first block boundary
    // at or after stop.
    while ((player.sample.load() <= end || player.v2c.load() > 0) && player.sample.load() < stop) {
        // Each block starts from silence, so nothing of the previous one can remain in it.
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        player.AudioCallback(buffer, MIDIPlayer::CHANNELS);
        // The assignment is intended: it carries the write result out of the loop, where it
        // decides between Discard and Close.
        if (!(written = writer.Write(buffer))) break;
        if (progress && ++blocks % 64 == 0) DrawProgress(err, player.sample.load(), end);
    }
    player.Stop();
    if (!written) {
        if (progress) err << "\n";
        // Removes the temporary file; a target that existed before stays as it was.
        writer.Discard();
        err << "fretline-tool: " << writer.error() << "\n";
        return CODE_FAILURE;
    }
    if (progress) {
        DrawProgress(err, end, end);
        err << "\n";
    }
    // Success is known only here: WAV frames still being collected are written by Close, which
    // then renames the temporary file onto the target.
    if (!writer.Close()) {
        err << "fretline-tool: " << writer.error() << "\n";
        return CODE_FAILURE;
    }
    return CODE_OK;
}

}  // namespace Midi
