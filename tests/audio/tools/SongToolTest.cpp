/*
 * Checks a command-line song tool and the audio writer behind its renders, by calling them in
 * process and by running the built executable through a shell. In-process cases write small MIDI
 * files byte by byte into a folder of their own, call the tool with string streams and compare
 * exit code, text and rendered samples exactly or within a small tolerance. The writer is tested
 * directly too, for its 16-bit conversion and for keeping frames in order across its internal
 * buffer. The process cases cover what needs a real process: resource limits, device files and
 * hostile argument text. Both kinds share one fixture, which makes the folder before each test and
 * removes it afterwards.
 */
#include "audio/tools/SongTool.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "audio/SongBytes.h"
#include "audio/tools/AudioFileWriter.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"

namespace {

namespace fs = std::filesystem;
using Midi::AudioFileWriter;
using Midi::SongTool;
using namespace songtest;

// Owns the scratch folder and the two streams that stand in for the tool's standard output and
// error. A test that needs samples points the global resource root into this folder, which is why
// the teardown has to undo it.
class SongToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the folder name, so two tests of this fixture do not share
        // files even when they run at the same time in separate processes.
        dir = fs::temp_directory_path() /
              ("songtool-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached its teardown; files left from it would otherwise be
        // mistaken for this test's output.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The root is global state and may point into the folder, so it is reset before the folder
        // goes and does not leak into the next test.
        platform::Resources::SetRoot({});
        fs::remove_all(dir);
    }
    fs::path Write(const std::string& name, const Bytes& bytes) {
        const fs::path path = dir / name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are flushed
        // before a caller hands the path to the tool.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Empties both streams first, so the expectations after a call see that call's text alone. Use
    // it for one command at a time and read the streams before the next call.
    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return SongTool::Run(args, out, err);
    }

    fs::path dir;
    std::ostringstream out;
    std::ostringstream err;
};

// Event times are deltas: the note-off lies 480 ticks after the second note-on, at tick 960. At
// 120 bpm a quarter of 480 ticks lasts half a second, so the second note falls on sample 22050 and
// the song ends at 44100.
TEST_F(SongToolTest, SongPrintsTheTimedNoteOns) {
    const fs::path song = Write(
        "a.mid",
        Song(480, {Track({Tempo(0, 500000), NoteOn(0, 28), NoteOn(480, 64), NoteOff(480, 64)})}));
    ASSERT_EQ(Run({"song", song.string()}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "bpm 120 ticksPerQuarter 480 totalTime 44100 notes 2\n0 52 2\n22050 64 5\n");
    // Without an instrument option note 28 is printed as 52, two octaves up; for bass it stays 28.
    // The times scale with the rate: half a second is 24000 samples at 48000.
    ASSERT_EQ(Run({"song", song.string(), "--instrument", "bass", "--rate", "48000"}), 0);
    EXPECT_EQ(out.str(),
              "bpm 120 ticksPerQuarter 480 totalTime 48000 notes 2\n0 28 0\n24000 64 3\n");
    // 120 + (int)(120 × 0.5) = 180 bpm.
    ASSERT_EQ(Run({"song", song.string(), "--tempo-offset", "0.5"}), 0);
    // The header keeps the file's own 120 bpm while the times follow the changed tempo: 44100 ×
    // 120 / 180 = 29400, and 22050 becomes 14700.
    EXPECT_EQ(out.str(),
              "bpm 120 ticksPerQuarter 480 totalTime 29400 notes 2\n0 52 2\n14700 64 5\n");
}

// In this table a malformed command line gives 1, while an unreadable file or a value out of range
// gives 2. So a missing option value and a rate of 0 differ, though both concern one option.
TEST_F(SongToolTest, ExitCodes) {
    const fs::path junk = Write("junk.mid", Bytes{'R', 'I', 'F', 'F', 1, 2, 3});
    const fs::path song = Write("ok.mid", Song(480, {Track({NoteOn(0, 60)})}));
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string inError;
    } cases[] = {
        {{"song", (dir / "missing.mid").string()}, 2, "missing.mid: cannot read"},
        {{"song", junk.string()}, 2, "junk.mid: not a MIDI file"},
        {{"render", junk.string(), "-o", (dir / "x.wav").string()}, 2, "junk.mid"},
        {{}, 1, "no command"},
        {{"--help", "song"}, 1, "unknown command"},
        {{"play", song.string()}, 1, "unknown command"},
        {{"song", song.string(), "--instrument", "banjo"}, 1, "banjo"},
        {{"song", song.string(), "--rate", "0"}, 2, "--rate"},
        {{"song", song.string(), "--tempo-offset"}, 1, "needs a value"},
        {{"render", song.string()}, 1, "-o"},
        {{"render", song.string(), "-o", (dir / "x.ogg").string()}, 1, ".wav or .mp3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.code) << err.str();
        EXPECT_NE(err.str().find(c.inError), std::string::npos) << err.str();
        // Code 2 also promises exactly one line of error text, which the newline count checks; the
        // usage errors are free to print more.
        if (c.code == 2) {
            const std::string text = err.str();
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
        }
    }
    // Help counts as a command only when it stands alone; followed by another word it is refused
    // in the table above.
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(out.str(), SongTool::USAGE);
}

TEST_F(SongToolTest, RenderPlaysTheSongThroughTheMixerIntoAWav) {
    // Samples of notes 40–88, 100 frames of 0.5 each, as WAV assets.
    for (int note = 40; note <= 88; ++note) {
        fs::create_directories(dir / "assets/samples/acoustic");
        AudioFileWriter clip;
        ASSERT_TRUE(
            clip.Open(dir / "assets/samples/acoustic" / (std::to_string(note) + ".wav"), 44100));
        // The data is interleaved stereo, so 200 floats make the 100 frames.
        ASSERT_TRUE(clip.Write(std::vector<float>(200, 0.5f)));
        ASSERT_TRUE(clip.Close());
    }
    platform::Resources::SetRoot(dir / "assets");
    // With 22050 ticks to a quarter at 120 bpm there are 44100 ticks in a second, so one tick is
    // one output frame. The notes start on frames 0 and 1000 and the song ends on frame 2000,
    // which lets the checks below index frames directly.
    const fs::path song =
        Write("s.mid", Song(22050, {Track({Tempo(0, 500000), NoteOn(0, 60), NoteOn(1000, 64),
                                           NoteOff(1000, 64)})}));
    const fs::path wav = dir / "out.wav";
    ASSERT_EQ(Run({"render", song.string(), "-o", wav.string()}), 0) << err.str();

    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    std::vector<float> data(static_cast<std::size_t>(info.frames) * 2);
    // This call counts frames, not single values, so the buffer above needs two floats for each
    // frame.
    sf_readf_float(file, data.data(), info.frames);
    sf_close(file);
    // Past the end (sample 2000) plus at most one buffer.
    EXPECT_GT(info.frames, 2000);
    EXPECT_LE(info.frames, 2000 + 2 * SongTool::RENDER_FRAMES);
    EXPECT_NEAR(data[0], 0.25f, 1e-3);       // gain 0.5 × 0.5
    EXPECT_NEAR(data[2 * 99], 0.25f, 1e-3);  // its last frame
    // Frame i has its left value at index 2 × i. The sample covers frames 0 to 99, so frame 100
    // must be silent again; the tolerance of 0.001 leaves room for 16-bit rounding, whose step is
    // about 0.00003.
    EXPECT_NEAR(data[2 * 100], 0.0f, 1e-3);
    EXPECT_NEAR(data[2 * 1000], 0.25f, 1e-3);  // the second note, on its frame
    EXPECT_NEAR(data[2 * 999], 0.0f, 1e-3);

    // The progress line only when asked for (a terminal): it ends whole.
    std::ostringstream quiet;
    std::ostringstream shown;
    // Called directly because the fixture's helper has no parameter for the progress flag.
    // Progress goes to the error stream, which must stay empty when the flag is false.
    ASSERT_EQ(SongTool::Run({"render", song.string(), "-o", wav.string()}, out, quiet, false), 0);
    ASSERT_EQ(SongTool::Run({"render", song.string(), "-o", wav.string()}, out, shown, true), 0);
    EXPECT_EQ(quiet.str(), "");
    EXPECT_NE(shown.str().find("100%"), std::string::npos) << shown.str();
    EXPECT_EQ(shown.str().back(), '\n');

    const fs::path mp3 = dir / "out.mp3";
    // An offset of -0.5 gives 120 + (int)(120 × -0.5) = 60 bpm, so this also renders at the slow
    // end. MP3 is lossy, so the file is only checked for having content.
    ASSERT_EQ(Run({"render", song.string(), "-o", mp3.string(), "--tempo-offset", "-0.5"}), 0)
        << err.str();
    EXPECT_GT(fs::file_size(mp3), 0u);
}

TEST_F(SongToolTest, RenderWithoutSamplesFails) {
    platform::Log::Capture log;
    fs::create_directories(dir / "assets");
    platform::Resources::SetRoot(dir / "assets");
    const fs::path song = Write("s.mid", Song(480, {Track({NoteOn(0, 60)})}));
    // The song itself is valid and only the samples are lacking, so the code is 1 and not the 2
    // given for bad input.
    EXPECT_EQ(Run({"render", song.string(), "-o", (dir / "o.wav").string()}), 1);
    EXPECT_NE(err.str().find("no samples"), std::string::npos);
}

// The scale is 32767 on both sides, so -1 becomes -32767 and -32768 does not appear. For example
// 0.5 × 32767 = 16383.5, which rounds to 16384. Infinities clip like any large value and NaN
// becomes silence.
TEST(AudioFileWriterTest, Pcm16IsClippedAndRounded) {
    struct Case {
        float in;
        std::int16_t out;
    } cases[] = {{0.0f, 0},
                 {1.0f, 32767},
                 {2.0f, 32767},
                 {-1.0f, -32767},
                 {-3.0f, -32767},
                 {0.5f, 16384},
                 // Halves round away from zero, just below a half rounds down.
                 {-0.5f, -16384},
                 {1.5f / 32767.0f, 2},
                 {-2.5f / 32767.0f, -3},
                 {0.49f / 32767.0f, 0},
                 {1e-30f, 0},
                 {std::numeric_limits<float>::infinity(), 32767},
                 {-std::numeric_limits<float>::infinity(), -32767},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(AudioFileWriter::ToPcm16(c.in), c.out) << c.in;
    // The bulk conversion, over enough samples for whole blocks and a
    // remainder, gives each case its value wherever it falls.
    std::vector<float> in;
    std::vector<std::int16_t> expected;
    // The size is tested only between whole rounds of the 14 cases, so the input grows to 56
    // values. Rounds start at 0, 14, 28 and 42, which modulo 8 are 0, 6, 4 and 2, so a case meets
    // different positions within a block.
    while (in.size() < 53) {
        for (const Case& c : cases) {
            in.push_back(c.in);
            expected.push_back(c.out);
        }
    }
    std::vector<std::int16_t> out(in.size());
    AudioFileWriter::ToPcm16(in.data(), out.data(), in.size());
    EXPECT_EQ(out, expected);
}

TEST_F(SongToolTest, WavWriterKeepsEveryFrameInOrder) {
    // More frames than the writer collects before it writes, in odd pieces:
    // the frames written early and those left for Close all arrive.
    const std::size_t total = AudioFileWriter::WAV_BUFFER_FRAMES + 301;
    std::vector<float> samples(total * 2);
    // A ramp from -1 to 1 in steps of 0.001, about 33 units of 16-bit output, so neighbouring
    // values stay distinct after conversion. Its odd period of 2001 makes a lost, repeated or
    // swapped frame show up as a mismatch.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(static_cast<int>(i % 2001) - 1000) / 1000.0f;
    const fs::path path = dir / "frames.wav";
    {
        // The inner scope destroys the writer before the file is opened for reading.
        AudioFileWriter writer;
        ASSERT_TRUE(writer.Open(path, 44100)) << writer.error();
        for (std::size_t at = 0; at < total; at += 257) {
            // The last piece is cut to what remains, so the span never runs past the end of the
            // samples.
            const std::size_t frames = std::min<std::size_t>(257, total - at);
            ASSERT_TRUE(writer.Write(std::span<const float>(samples).subspan(at * 2, frames * 2)));
        }
        ASSERT_TRUE(writer.Close()) << writer.error();
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(info.frames, static_cast<sf_count_t>(total));
    std::vector<short> read(total * 2);
    EXPECT_EQ(sf_readf_short(file, read.data(), info.frames), info.frames);
    sf_close(file);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(read[i], AudioFileWriter::ToPcm16(samples[i])) << i;
}

}  // namespace

namespace {

// fretline-tool run as a process (as a shell runs it, with the limits given
// in `limits`, "ulimit -f 8" say): its exit code and what it printed.
struct ToolRun {
    int code;
    std::string printed;
};

// Makes one literal shell word: inside single quotes the shell expands nothing. A quote in the
// text closes the string, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The sanitizers reserve terabytes of address space up front, so their
// builds run without the memory limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr const char* MEMORY_LIMIT = "";
#else
// The unit is 1024 bytes, so this is about 4 GB. The text carries its own separator, so the empty
// variant can be joined to the command in the same way.
constexpr const char* MEMORY_LIMIT = "ulimit -v 4000000; ";
#endif

// Builds one shell line, runs it and waits for it. Ignoring XFSZ survives the exec, so a write
// past the file-size limit fails with an error the tool can handle instead of killing it. Because
// exec replaces the shell, the status belongs to the tool itself.
ToolRun RunTool(const fs::path& dir, const std::vector<std::string>& args,
                const std::string& limits = "") {
    // The memory limit turns a read without end into a failure instead of
    // exhausting the machine; a file-size limit is a full disk that any user
    // meets, root included.
    std::string command = MEMORY_LIMIT + (limits.empty() ? "" : limits + "; ") +
                          "trap '' XFSZ; exec " +
                          ShellQuoted((fs::path(FRETLINE_BINARY_DIR) / "fretline-tool").string());
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    const fs::path printed = dir / "printed.txt";
    // Both streams go into one file, so the line counts in the tests cover everything the tool
    // said. The file is overwritten by the next run in the same folder.
    command += " >" + ShellQuoted(printed.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(printed, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Death by a signal is reported as 128 plus its number, as shells do, so a crash cannot pass
    // for exit code 1 or 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
}

// Files that are not songs, values out of range and a song that would
// render for days: each refused with exit 2 and one line, nothing written,
// input echoed printable.
TEST_F(SongToolTest, BadInputExitsTwoWithOneLine) {
    const fs::path song = Write("ok.mid", Song(480, {Track({NoteOn(0, 60)})}));
    // Four notes 2^28 − 1 ticks apart: about 27 hours at 120 bpm.
    const fs::path days =
        Write("days.mid", Song(480, {Track({NoteOn(0, 60), NoteOff(0x0FFFFFFF, 60),
                                            NoteOn(0x0FFFFFFF, 62), NoteOff(0x0FFFFFFF, 62)})}));
    const fs::path target = dir / "out.wav";
    // No file of this name is created: the tool has to fail on it and quote the name, which shows
    // whether the escape and control bytes are printed as text.
    const std::string control = "bad\x1b[2J\x01.mid";
    struct Case {
        std::vector<std::string> args;
        const char* inError;
    } cases[] = {
        {{"song", dir.string()}, "folder"},
        {{"song", "/dev/zero"}, "/dev/zero: cannot read: not a regular file"},
        {{"render", days.string(), "-o", target.string()}, "at most 7200 s"},
        {{"song", song.string(), "--tempo-offset", "1e308"}, "--tempo-offset"},
        {{"song", song.string(), "--tempo-offset", "0.51"}, "--tempo-offset"},
        {{"song", song.string(), "--tempo-offset", "nan"}, "--tempo-offset"},
        {{"song", song.string(), "--rate", "1"}, "--rate"},
        {{"song", song.string(), "--rate", "1000000000"}, "--rate"},
        {{"song", (dir / control).string()}, "bad\\x1b[2J\\x01.mid: cannot read"},
        {{"song", song.string(), "--rate", std::string(100000, '9')}, "..."},
    };
    for (const Case& c : cases) {
        // Shortened because one argument is 100000 digits long and would flood the failure report.
        SCOPED_TRACE(c.args[1].substr(0, 80) + " " +
                     (c.args.size() > 3 ? c.args[3].substr(0, 20) : ""));
        const ToolRun run = RunTool(dir, c.args);
        EXPECT_EQ(run.code, 2) << run.printed;
        EXPECT_NE(run.printed.find(c.inError), std::string::npos) << run.printed;
        EXPECT_EQ(std::count(run.printed.begin(), run.printed.end(), '\n'), 1) << run.printed;
        // Bounds the message for the huge argument, which has to be abbreviated rather than echoed
        // whole.
        EXPECT_LT(run.printed.size(), 1000u);
        EXPECT_EQ(run.printed.find('\x1b'), std::string::npos);
        EXPECT_FALSE(fs::exists(target));
    }
}

// A render that fails half way (here a file-size limit, as on a full disk)
// leaves no partial file and keeps the file it was to replace.
TEST_F(SongToolTest, ARenderThatFailsLeavesNothingBehind) {
    // 1920 ticks are four quarters, or two seconds at 120 bpm. As 16-bit stereo that is about 350
    // KB, far beyond the limit set below, so the WAV cannot be completed.
    const fs::path song =
        Write("s.mid", Song(480, {Track({Tempo(0, 500000), NoteOn(0, 60), NoteOff(1920, 60)})}));
    for (const char* name : {"out.wav", "out.mp3"}) {
        SCOPED_TRACE(name);
        const fs::path target = dir / name;
        // The earlier file is closed at the end of this statement, so its text is on disk before
        // the tool starts.
        std::ofstream(target) << "the earlier render";
        const ToolRun run =
            RunTool(dir, {"render", song.string(), "-o", target.string()}, "ulimit -f 16");
        EXPECT_EQ(run.code, 1) << run.printed;
        EXPECT_NE(run.printed.find(target.string()), std::string::npos) << run.printed;
        std::ifstream in(target);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "the earlier render");
        // The whole folder is searched, since a leftover partial file need not bear exactly the
        // target's name.
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
                << entry.path();
    }
}

}  // namespace
