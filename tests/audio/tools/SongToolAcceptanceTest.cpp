// fretline-tool on songs it has never seen: times checked against the
// timing rule worked out here from the ticks, and a rendered chord checked
// by its spectrum, with the real instrument samples.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "audio/SongBytes.h"
#include "audio/tools/SongTool.h"
#include "platform/app/TempDir.h"
#include "support/AudioAnalysis.h"

namespace {

using namespace songtest;

// The string of a guitar note: the first whose top note is at or above it.
int GuitarString(int note) {
    // Highest note of strings 0 to 5. Note 45 is above 44 and not above 49, so it gets string 1. A
    // note above 88 falls through to 0, which the notes used below do not reach.
    const int tops[] = {44, 49, 54, 58, 63, 88};
    for (int i = 0; i < 6; ++i)
        if (note <= tops[i]) return i;
    return 0;
}

std::filesystem::path WriteSong(const testutil::TempDir& dir, const std::string& name,
                                const Bytes& bytes) {
    // The iterator pair keeps the zero bytes that MIDI data is full of; building the string from a
    // C string would stop at the first one.
    return dir.Write(name, std::string(bytes.begin(), bytes.end()));
}

TEST(SongToolAcceptance, TimesOfRandomSongsFollowTheTimingRule) {
    testutil::TempDir dir;
    // The fixed seed makes a failing song come back on the next run with the same standard
    // library.
    std::mt19937 random(20261223);
    for (int song = 0; song < 20; ++song) {
        const int ticksPerQuarter = std::uniform_int_distribution<int>(24, 1920)(random);
        const std::uint32_t micros =
            std::uniform_int_distribution<std::uint32_t>(250000, 1500000)(random);
        const int rate = song % 2 ? 48000 : 44100;
        // The rule works with whole beats per minute, so the fraction is cut off: 700000
        // microseconds give 85, not 85.7. The expected times must use this value and not the
        // microseconds.
        const int bpm = static_cast<int>(60000000u / micros);
        std::vector<Event> events{Tempo(0, micros)};
        std::ostringstream want;
        std::uint64_t acc = 0;
        int notes = 0;
        // Each delta is cut to whole samples before it is added, so the order of cutting and
        // adding matters. At 120 bpm, 480 ticks and 44100 Hz one tick is 45.9375 samples: ten
        // single ticks add 450, one delta of ten adds 459.
        auto advance = [&](std::uint32_t ticks) {
            const double d = 60.0 / static_cast<double>(bpm * ticksPerQuarter) *
                             static_cast<double>(static_cast<std::uint64_t>(ticks) * rate);
            acc += static_cast<std::uint32_t>(d);
        };
        advance(0);
        for (int i = 0; i < 300; ++i) {
            const auto delta =
                std::uniform_int_distribution<std::uint32_t>(0, 3 * ticksPerQuarter)(random);
            // Notes stay within 40 to 88, so they are expected back as written, with no folding
            // into the guitar's range.
            const auto note =
                static_cast<std::uint8_t>(std::uniform_int_distribution<int>(40, 88)(random));
            // Two note-ons are followed by one note-off, which makes 200 printed notes out of 300
            // events. A note-off prints nothing, but its delta still moves the time.
            const bool on = i % 3 != 2;
            events.push_back(on ? NoteOn(delta, note) : NoteOff(delta, note));
            advance(delta);
            if (on) {
                want << acc << ' ' << int(note) << ' ' << GuitarString(note) << '\n';
                ++notes;
            }
        }
        advance(0);  // the end of the track
        // The header comes first in the output but is built last, since it needs the final time
        // and the note count.
        std::ostringstream header;
        header << "bpm " << bpm << " ticksPerQuarter " << ticksPerQuarter << " totalTime " << acc
               << " notes " << notes << '\n';

        const auto file = WriteSong(dir, "song" + std::to_string(song) + ".mid",
                                    Song(ticksPerQuarter, {Track(events)}));
        std::ostringstream out, err;
        ASSERT_EQ(
            Midi::SongTool::Run({"song", file.string(), "--rate", std::to_string(rate)}, out, err),
            0)
            << err.str();
        EXPECT_EQ(out.str(), header.str() + want.str()) << "song " << song;
    }
}

TEST(SongToolAcceptance, ARenderedAmChordPeaksAtItsFiveFundamentals) {
    testutil::TempDir dir;
    // By the table above these notes fall on strings 1 to 5, one on each.
    const int chord[] = {45, 52, 57, 60, 64};
    std::vector<Event> events{Tempo(0, 500000)};
    for (int note : chord) events.push_back(NoteOn(0, static_cast<std::uint8_t>(note)));
    // 960 ticks at 480 per quarter and 120 bpm put the last event at one second, frame 44100. The
    // window measured below ends at frame 46305, so the render has to run on past that event.
    events.push_back(NoteOff(960, 45));
    const auto file = WriteSong(dir, "am.mid", Song(480, {Track(events)}));
    const auto wav = dir / "am.wav";
    std::ostringstream out, err;
    ASSERT_EQ(Midi::SongTool::Run({"render", file.string(), "-o", wav.string()}, out, err), 0)
        << err.str();

    const testutil::LeftChannel left = testutil::ReadLeftChannel(wav);
    const std::size_t from = 2205, n = 44100;  // one second from 50 ms in
    ASSERT_GE(left.samples.size(), from + n);
    auto Magnitude = [&](double note) {
        return testutil::Magnitude(left.samples, left.rate, from, n, testutil::NoteHz(note));
    };

    // Starts above any real magnitude, so the first chord note replaces it.
    double weakestChordNote = 1e300;
    for (int note : chord) {
        const double at = Magnitude(note);
        // A quarter tone to either side is close enough to catch a mistuned note. In standard
        // tuning note 45 is 110 Hz and its upper neighbour about 113.2 Hz, which one second of
        // signal can still tell apart.
        const double below = Magnitude(note - 0.5);
        const double above = Magnitude(note + 0.5);
        EXPECT_GT(at, 3 * std::max(below, above)) << "no peak at note " << note;
        weakestChordNote = std::min(weakestChordNote, at);
    }
    // Notes a tone or a semitone off the chord's are far weaker than any of its own.
    for (int other : {44, 47, 50, 53, 55, 59, 62, 65}) {
        EXPECT_LT(Magnitude(other), weakestChordNote / 4) << "note " << other;
    }
}

}  // namespace
