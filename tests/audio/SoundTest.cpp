/*
 * Tests how audio clips turn into the 16-bit stereo arrays that a Sound hands out, and how the
 * Sound caches them. GetSamples, LoadSample and LoadTrackSamples fill the cache by decoding, the
 * audio-thread lookup reads what is already there, and ReleaseSamples empties cache and clips
 * together. The remaining cases cover state from outside the Sound: the instrument in force
 * decides the string, and the application clock decides the picture.
 */
#include "audio/Sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "audio/Extension.h"
#include "audio/GStringsExtensions.h"
#include "platform/app/Application.h"
#include "platform/audio/Pcm16.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Sprite.h"

namespace {

using audiotest::Constant;
using Midi::Extension;
using Midi::Sound;
using platform::AudioClip;
using platform::Pcm16;
using G = Midi::Instrument;

// Sample i has the value i / 100, so a swapped, skipped or repeated sample shows up in a
// comparison. Up to 100 samples stay below full scale.
std::shared_ptr<AudioClip> Ramp(int note, int channels, int frames,
                                AudioClip::Storage storage = AudioClip::Storage::Float) {
    std::vector<float> data(static_cast<std::size_t>(channels * frames));
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i) / 100.0f;
    return AudioClip::FromSamples(std::to_string(note), channels, 44100, std::move(data), storage);
}

// The 16-bit values of the ramp's samples i, in order.
std::vector<std::int16_t> RampValues(std::initializer_list<int> indexes) {
    // Uses the same i / 100 and the same conversion as the clips, so the expected arrays can be
    // written as sample indexes: {0, 0, 1, 1} is a mono clip's first two samples, doubled.
    std::vector<std::int16_t> out;
    for (const int i : indexes) out.push_back(Pcm16::FromFloat(static_cast<float>(i) / 100.0f));
    return out;
}

TEST(ExtensionTest, ClipsBecomeInterleavedStereo16BitArrays) {
    using S = AudioClip::Storage;
    struct Case {
        const char* what;
        int channels;
        int frames;
        S storage;
        std::vector<std::int16_t> expected;
    } cases[] = {
        {"stereo float", 2, 3, S::Float, RampValues({0, 1, 2, 3, 4, 5})},
        {"stereo 16-bit", 2, 3, S::Pcm16, RampValues({0, 1, 2, 3, 4, 5})},
        {"mono float", 1, 3, S::Float, RampValues({0, 0, 1, 1, 2, 2})},
        {"mono 16-bit", 1, 3, S::Pcm16, RampValues({0, 0, 1, 1, 2, 2})},
        // More channels: the first two of each frame.
        {"four channels", 4, 2, S::Pcm16, RampValues({0, 1, 4, 5})},
    };
    for (const Case& c : cases) {
        const auto clip = Ramp(40, c.channels, c.frames, c.storage);
        const auto stereo = Extension::GetSamplesInStereo(clip);
        ASSERT_NE(stereo, nullptr) << c.what;
        EXPECT_EQ(*stereo, c.expected) << c.what;
    }
    // A stereo clip of 16-bit storage is handed out as it is, not copied.
    const auto clip = Ramp(40, 2, 3, S::Pcm16);
    // Compares the shared pointers, not the contents, so an equal copy would fail here.
    EXPECT_EQ(Extension::GetSamplesInStereo(clip), clip->sharedSamples16());
    EXPECT_EQ(Extension::GetSamplesInStereo(AudioClip::FromAsset("samples/none/40")), nullptr);
    EXPECT_EQ(Extension::GetSamplesInStereo(nullptr), nullptr);
}

TEST(ExtensionTest, Mono2ISInterleavesTwoChannels) {
    const std::vector<std::int16_t> left{1, 2, 3};
    const std::vector<std::int16_t> right{-1, -2, -3};
    EXPECT_EQ(Extension::Mono2IS(left, right), (std::vector<std::int16_t>{1, -1, 2, -2, 3, -3}));
}

class SoundTest : public audiotest::EngineFixture {};

TEST_F(SoundTest, RangeComesFromTheClipNames) {
    // The clips go in from the highest note to the lowest, so the range can't be taken from the
    // first and last entries. The clip named "readme" has no note number and must not affect it.
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int note = 67; note >= 28; --note) clips.push_back(Constant(note, 2, 0.1f));
    clips.push_back(AudioClip::FromSamples("readme", 2, 44100, {0, 0}));
    Sound* b = object->AddComponent<Sound>(G::Bass, clips);
    EXPECT_EQ(b->lower(), 28);
    EXPECT_EQ(b->upper(), 67);
    b->clips.push_back(Constant(20, 2, 0.1f));
    EXPECT_EQ(b->lower(), 20);  // computed on every call
}

TEST_F(SoundTest, DecodesOnceAndHandsOutTheSameArray) {
    Sound* b = MakeBank(40, 42, 5);
    const auto first = b->GetSamples(41);
    const auto second = b->GetSamples(41);
    // Five stereo frames are ten interleaved values.
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first.data(), second.data());
    EXPECT_EQ(b->DecodeCount(), 1);
    std::span<const std::int16_t> fromAudio;
    EXPECT_TRUE(b->GetSamplesAudioThread(41, fromAudio));
    // Equal data pointers show that the audio thread sees the cached array itself, not a second
    // decode.
    EXPECT_EQ(fromAudio.data(), first.data());
}

TEST_F(SoundTest, AudioThreadLookupNeverDecodes) {
    Sound* b = MakeBank(40, 42, 5);
    std::span<const std::int16_t> samples{};
    // Note 40 has a clip that could be decoded, yet the lookup fails because nothing has put it in
    // the cache. Note 200 lies outside the bank and fails the same way.
    EXPECT_FALSE(b->GetSamplesAudioThread(40, samples));
    EXPECT_TRUE(samples.empty());
    EXPECT_FALSE(b->GetSamplesAudioThread(200, samples));
    EXPECT_EQ(b->CachedCount(), 0);
}

TEST_F(SoundTest, LoadTrackSamplesDecodesEachNewNoteOnceInOrder) {
    Sound* b = MakeBank(40, 42, 5);
    b->GetSamples(42);
    // 42 is cached before the call and 40 appears three times, so the call adds two decodes, for
    // 40 and 41, to the one already counted.
    const std::vector<std::uint8_t> notes{40, 40, 41, 40, 42};
    b->LoadTrackSamples(notes);
    EXPECT_EQ(b->DecodeCount(), 3);
    EXPECT_EQ(b->CachedCount(), 3);
    b->LoadTrackSamples(notes);
    EXPECT_EQ(b->DecodeCount(), 3);
}

TEST_F(SoundTest, UnloadedClipFailsUntilItLoads) {
    std::vector<float> data(8, 0.5f);
    auto clip = AudioClip::FromAsset("samples/not-there/40");
    Sound* b =
        object->AddComponent<Sound>(G::Acoustic, std::vector<std::shared_ptr<AudioClip>>{clip});
    // The clip exists but has no samples loaded. The failure must leave no cache entry, or the
    // lookup after the clips are replaced would still find nothing for note 40.
    EXPECT_FALSE(b->LoadSample(40));
    EXPECT_TRUE(b->GetSamples(40).empty());
    EXPECT_EQ(b->CachedCount(), 0);
    // A gap in the clip set: no clip named after the note.
    EXPECT_FALSE(b->LoadSample(41));
    // Four stereo frames, eight values, now decode under the note that failed before.
    b->clips = {Constant(40, 4, 0.5f)};
    EXPECT_EQ(b->GetSamples(40).size(), 8u);
}

TEST_F(SoundTest, ReleasedSamplesLeaveTheCacheAndTheClips) {
    Sound* b = MakeBank(40, 41, 5);
    // Takes a share of the clip's float array before the release, to show that the release drops
    // the clip's reference without destroying an array that is still held elsewhere.
    const auto held = b->clips[0]->sharedSamples();
    b->GetSamples(40);
    b->ReleaseSamples();
    EXPECT_EQ(b->CachedCount(), 0);
    std::span<const std::int16_t> samples;
    EXPECT_FALSE(b->GetSamplesAudioThread(40, samples));
    for (const auto& clip : b->clips) {
        EXPECT_EQ(clip->loadState(), AudioClip::LoadState::Unloaded) << clip->name();
        EXPECT_TRUE(clip->samples().empty());
    }
    // Who holds a clip's array keeps it.
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->size(), 10u);
    EXPECT_TRUE(b->GetSamples(40).empty()) << "nothing to decode until it loads again";
}

TEST_F(SoundTest, StringsFollowTheInstrumentInForce) {
    Sound* b = MakeBank(28, 88, 2);
    EXPECT_EQ(b->Strings(45), 1);
    // The Sound is unchanged between the two calls; the instrument set here moves note 45 from
    // string 1 to string 3.
    GStrings::Extensions::SetInstrument(G::Bass);
    EXPECT_EQ(b->Strings(45), 3);
}

TEST_F(SoundTest, XmasPictureUntilTheFourteenthOfJanuary2019) {
    auto casual =
        std::shared_ptr<platform::Sprite>(platform::Sprite::FromImage(platform::Bitmap(1, 1)));
    auto xmas =
        std::shared_ptr<platform::Sprite>(platform::Sprite::FromImage(platform::Bitmap(1, 1)));
    Sound* b = object->AddComponent<Sound>(G::Acoustic, std::vector<std::shared_ptr<AudioClip>>{},
                                           casual, xmas);
    // Builds the time from local calendar fields, so the expected midnight is the one of the
    // machine's own time zone.
    const auto localTime = [](int y, int mo, int d, int h, int mi) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        // A negative value lets mktime work out whether daylight saving applies on that date.
        tm.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&tm));
    };
    // The first two rows are one minute apart across the limit. The last has a January day before
    // the 14th but a later year, so a check of month and day alone would fail it.
    struct Case {
        int y, mo, d, h, mi;
        bool isXmas;
    } cases[] = {{2019, 1, 13, 23, 59, true},
                 {2019, 1, 14, 0, 0, false},
                 {2018, 12, 25, 12, 0, true},
                 {2024, 1, 10, 0, 0, false}};
    for (const Case& c : cases) {
        const auto at = localTime(c.y, c.mo, c.d, c.h, c.mi);
        // The time is captured by value, because the clock function outlives this statement and is
        // called from sprite().
        platform::Application::SetClock([at] { return at; });
        EXPECT_EQ(b->sprite(), c.isXmas ? xmas : casual) << c.y << "-" << c.mo << "-" << c.d;
    }
    // Takes the fixed clock out again, so the last case's date does not reach later tests.
    platform::Application::SetClock({});
}

}  // namespace
