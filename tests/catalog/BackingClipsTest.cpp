// The backing recordings of the shipped catalog: each plays along with its
// song, as long as the song and in time with the band's part it was
// rendered from (songs/band/<clip>-band.mid, beside the scores).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "audio/MIDIPlayer.h"
#include "catalog/Tracks.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/media/SmfReader.h"

namespace {

using catalog::Tracks;
using Guitar::Track;

constexpr std::uint8_t DRUM_CHANNEL = 9;  // channel 10 of General MIDI

// Seconds from the song's start to its first note-on on the drum channel,
// at the file's first tempo (as the game times a song); nullopt without a
// drum note. `otherFirst` is set when a note of another channel starts
// earlier.
std::optional<double> FirstDrum(platform::SongFile song, bool& otherFirst) {
    platform::SmfReader::Merge(song);
    const int bpm = platform::SmfReader::FirstTempo(song).value_or(120);
    std::uint64_t tick = 0;
    std::optional<std::uint64_t> firstOther;
    for (const platform::SongEventPtr& e : song.tracks.front().events) {
        tick += e->time;
        if (e->kind != platform::SongEvent::Kind::NoteOn) continue;
        if (e->channel == DRUM_CHANNEL) {
            otherFirst = firstOther && *firstOther < tick;
            return static_cast<double>(tick) * 60.0 / (bpm * song.ticksPerQuarter);
        }
        if (!firstOther) firstOther = tick;
    }
    return std::nullopt;
}

// Seconds to the clip's first onset: the first frame where a channel rises
// above a twentieth of the clip's peak (far above the rendering's noise
// floor, reached within a few milliseconds of a drum's attack).
double FirstOnset(const platform::AudioClip& clip) {
    const std::span<const float> samples = clip.samples();
    float peak = 0.0f;
    for (const float s : samples) peak = std::max(peak, std::abs(s));
    const float threshold = peak / 20.0f;
    const auto loud = std::find_if(samples.begin(), samples.end(),
                                   [threshold](float s) { return std::abs(s) > threshold; });
    const auto frame = (loud - samples.begin()) / clip.channels();
    return static_cast<double>(frame) / clip.frequency();
}

class BackingClips : public audiotest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        platform::Resources::SetRoot({});
        MakeBank(28, 88, 1);
        tracks = Tracks::Load();
    }

    Tracks tracks;
};

TEST_F(BackingClips, EveryClipLastsAsLongAsItsSongAndStartsWithTheBand) {
    std::size_t clips = 0;
    for (const auto* list : {&tracks.guitarTracks, &tracks.bassTracks}) {
        for (const std::shared_ptr<Track>& track : *list) {
            if (!track->clip) continue;
            SCOPED_TRACE(track->name);
            ++clips;
            platform::AudioClip& clip = *track->clip;
            platform::Log::Capture log;
            ASSERT_TRUE(clip.Load()) << (log.Lines().empty() ? "" : log.Lines().front().text);
            EXPECT_EQ(clip.frequency(), 44100);
            EXPECT_EQ(clip.channels(), 2);

            // The song ends where the game's sequencer puts its last event.
            ASSERT_TRUE(player->LoadMidi(track->ta));
            const double songSeconds =
                static_cast<double>(player->totalTime()) / player->OutputSampleRate();
            EXPECT_NEAR(clip.length(), songSeconds, 0.050);

            const std::string bandAsset = "songs/band/" + clip.name() + "-band.mid";
            const std::optional<std::vector<std::uint8_t>> bytes =
                platform::Resources::Bytes(bandAsset);
            ASSERT_TRUE(bytes) << bandAsset;
            std::string error;
            std::optional<platform::SongFile> band = Midi::MIDIPlayer::GetMidi(*bytes, &error);
            ASSERT_TRUE(band) << bandAsset << ": " << error;
            // Rendered at the song's own tempo.
            const std::optional<platform::SongFile> song = Midi::MIDIPlayer::GetMidi(track->ta);
            ASSERT_TRUE(song);
            EXPECT_EQ(platform::SmfReader::FirstTempo(*band),
                      platform::SmfReader::FirstTempo(*song));
            bool otherFirst = false;
            const std::optional<double> drum = FirstDrum(std::move(*band), otherFirst);
            ASSERT_TRUE(drum) << bandAsset << " has no drum note";
            EXPECT_FALSE(otherFirst) << bandAsset << ": the band starts before its drums";
            EXPECT_NEAR(FirstOnset(clip), *drum, 0.010);
            clip.Unload();
        }
    }
    EXPECT_GT(clips, 0u);
}

}  // namespace
