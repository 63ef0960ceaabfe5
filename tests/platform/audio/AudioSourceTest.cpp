// Sources played through a headless device: sample-exact output, positions
// across pause, resume and stop, one-shots, and what stops a source.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/app/Log.h"
#include "platform/audio/AudioFixture.h"

namespace {

using audiotest::RampClip;
using platform::AudioGroup;
using platform::Log;

// MakeSource, PullInto and the mixer are inherited. PullInto appends interleaved stereo samples,
// so frame f is at out[2 * f] and out[2 * f + 1], and tests clear the vector when they want to
// look at the next stretch alone.
class AudioSourceTest : public audiotest::AudioFixture {};

TEST_F(AudioSourceTest, RendersTheClipTimesVolumeFrameByFrameAcrossBuffers) {
    constexpr int FRAMES = 1000;
    const auto clip = RampClip("ramp", FRAMES);
    const auto samples = clip->samples();
    // Pulls of odd sizes: inside one block, across blocks (the device block
    // is 256), and past the clip's end.
    const int pulls[] = {100, 256, 300, 735, 50};
    // Each group gets a new source. The one before has run out by then, so only one voice is ever
    // heard.
    for (AudioGroup group : {AudioGroup::Guitar, AudioGroup::Pad, AudioGroup::Ui}) {
        SCOPED_TRACE(static_cast<int>(group));
        auto* source = MakeSource(group, clip);
        source->SetVolume(0.7f);
        source->Play();
        EXPECT_TRUE(source->isPlaying());
        std::vector<float> out;
        // The pulls end at frames 100, 356, 656, 1391 and 1441: the fourth crosses the clip's end
        // at 1000 and the last lies wholly beyond it.
        for (int frames : pulls) PullInto(out, frames);
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Exact equality holds only while the mix comes down to this one float multiplication.
            // Any further scaling on the way could round differently and fail here.
            const float expected = i < samples.size() ? samples[i] * 0.7f : 0.0f;
            ASSERT_EQ(out[i], expected) << "frame " << i / 2 << " channel " << i % 2;
        }
        EXPECT_FALSE(source->isPlaying()) << "a clip that does not loop ends by itself";
        // A clip that ran out reports position 0, not its length.
        EXPECT_EQ(source->timeSamples(), 0);
    }
}

TEST_F(AudioSourceTest, MonoPlaysToBothChannelsAndALoopWrapsToItsStart) {
    const auto mono = platform::AudioClip::FromSamples("mono", 1, 44100, {0.1f, 0.2f, 0.3f});
    auto* source = MakeSource(AudioGroup::Pad, mono);
    source->SetLoop(true);
    source->Play();
    std::vector<float> out;
    // Eight frames of a three-frame clip wrap twice and leave the position at 8 - 2 * 3 = 2.
    PullInto(out, 8);
    const float expected[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f, 0.2f};
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(out[2 * f], expected[f]) << f;
        EXPECT_EQ(out[2 * f + 1], expected[f]) << f;
    }
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 2);

    // Looping is switched off in mid-play with frame 2 still to come: it sounds as output frame 8,
    // and silence follows from frame 9.
    source->SetLoop(false);
    PullInto(out, 4);
    EXPECT_FALSE(source->isPlaying()) << "the clip runs out once looping is off";
    EXPECT_EQ(out[2 * 8], 0.3f);
    EXPECT_EQ(out[2 * 9], 0.0f);
}

// Starting part-way in: a clip that follows another clock (a song's) is
// played from the frame that clock is at.
TEST_F(AudioSourceTest, PlayFromStartsAtTheFrameGiven) {
    constexpr int FRAMES = 1000;
    const auto clip = RampClip("ramp", FRAMES);
    const auto samples = clip->samples();
    struct Case {
        std::int64_t from;
        bool loop;
        std::int64_t first;  // the clip frame heard first; -1: silence
    };
    // A negative start counts as 0. A start at or past the end is over at once without looping,
    // but wraps with it: 1250 in a clip of 1000 frames begins at 250.
    for (const Case& c : {Case{300, false, 300}, Case{-5, false, 0}, Case{FRAMES, false, -1},
                          Case{FRAMES + 250, true, 250}}) {
        SCOPED_TRACE(c.from);
        auto* source = MakeSource(AudioGroup::Pad, clip);
        source->SetLoop(c.loop);
        source->PlayFrom(c.from);
        std::vector<float> out;
        PullInto(out, 10);
        if (c.first < 0) {
            EXPECT_EQ(out[0], 0.0f);
            EXPECT_FALSE(source->isPlaying()) << "started past its end: over";
            source->Stop();
            continue;
        }
        for (int f = 0; f < 10; ++f) ASSERT_EQ(out[2 * f], samples[2 * (c.first + f)]) << f;
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(source->timeSamples(), c.first + 10);
        // Every case makes another source on the same mixer, so this one must be silenced or it
        // would be added to the output of the next case.
        source->Stop();
    }
}

TEST_F(AudioSourceTest, PauseHoldsTheFrameUnPauseGoesOnFromItStopRewinds) {
    constexpr int FRAMES = 2000;
    const auto clip = RampClip("ramp", FRAMES);
    const auto samples = clip->samples();
    auto* source = MakeSource(AudioGroup::Pad, clip);
    // Compares output with the clip from a given frame on. The ASSERT leaves only the lambda, so
    // after a mismatch the test itself goes on.
    auto expectSlice = [&](const std::vector<float>& out, int firstFrame) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], samples[firstFrame * 2 + i]) << "output frame " << i / 2;
        }
    };

    source->Play();
    EXPECT_EQ(source->timeSamples(), 0) << "not rendered yet: at its start";
    std::vector<float> out;
    PullInto(out, 300);
    EXPECT_EQ(source->timeSamples(), 300);
    EXPECT_DOUBLE_EQ(source->time(), 300.0 / 44100);

    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    out.clear();
    // The device moves on 500 frames while the source is held. The later slice starts at 300, not
    // 800, which shows that paused time is not skipped over.
    PullInto(out, 500);
    EXPECT_EQ(out, std::vector<float>(1000, 0.0f)) << "paused: silence";
    EXPECT_EQ(source->timeSamples(), 300) << "the position holds";

    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    out.clear();
    PullInto(out, 400);
    expectSlice(out, 300);
    EXPECT_EQ(source->timeSamples(), 700);

    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 0);
    out.clear();
    PullInto(out, 100);
    EXPECT_EQ(out, std::vector<float>(200, 0.0f));
    source->UnPause();
    EXPECT_FALSE(source->isPlaying()) << "a stopped source has nothing to resume";

    source->Play();
    out.clear();
    PullInto(out, 100);
    expectSlice(out, 0);

    // Play after Pause is not UnPause: the clip had reached frame 100, yet it starts again from
    // frame 0.
    source->Pause();
    source->Play();
    out.clear();
    PullInto(out, 50);
    expectSlice(out, 0);
}

TEST_F(AudioSourceTest, OneShotsOverlapTheClipAndEachOther) {
    constexpr int FRAMES = 600;
    const auto clip = RampClip("a", FRAMES);
    const auto shot = audiotest::ConstantClip("b", 400, 0.25f);
    const auto a = clip->samples();
    auto* source = MakeSource(AudioGroup::Ui, clip);
    source->Play();
    // The clip covers output frames 0 to 599, this shot 0 to 399 and the second one 100 to 499, so
    // the 800 frames pulled hold every overlap and a silent tail.
    source->PlayOneShot(shot, 0.5f);
    std::vector<float> out;
    PullInto(out, 100);
    source->PlayOneShot(shot, 0.5f);  // a second one 100 frames later
    PullInto(out, 700);

    for (int f = 0; f < 800; ++f) {
        for (int c = 0; c < 2; ++c) {
            // In voice order: the clip, then the first and the second shot.
            float expected = 0.0f;
            // Float sums depend on the order of adding, so the terms follow the voices for an
            // exact match. Each shot gives 0.25 * 0.5 = 0.125: frame 150 is a + 0.125 + 0.125,
            // frame 450 is a + 0.125, frame 550 is a alone.
            if (f < FRAMES) expected += a[2 * f + c];
            if (f < 400) expected += 0.25f * 0.5f;
            if (f >= 100 && f < 500) expected += 0.25f * 0.5f;
            ASSERT_EQ(out[2 * f + c], expected) << "frame " << f << " channel " << c;
        }
    }
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, StopAndDeactivationEndOneShotsToo) {
    // Far longer than the few frames pulled, so silence can only come from the call under test and
    // not from the clip running out.
    const auto shot = audiotest::ConstantClip("long", 10000, 0.5f);
    auto* source = MakeSource(AudioGroup::Pad, shot);
    struct Case {
        const char* name;
        void (*end)(platform::AudioSource*);
    };
    const Case cases[] = {
        {"Stop", [](platform::AudioSource* s) { s->Stop(); }},
        {"Pause", [](platform::AudioSource* s) { s->Pause(); }},
        {"deactivation", [](platform::AudioSource* s) { s->gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes a deactivation by an earlier case, so that the cases can stand in any order.
        source->gameObject().SetActive(true);
        source->Play();
        source->PlayOneShot(shot);
        std::vector<float> out;
        PullInto(out, 10);
        // The source plays the same clip as its own and as a one-shot: 0.5 + 0.5.
        EXPECT_EQ(out[0], 1.0f);
        c.end(source);
        out.clear();
        PullInto(out, 10);
        EXPECT_EQ(out, std::vector<float>(20, 0.0f));
        EXPECT_FALSE(source->isPlaying());
        // Needed after the Pause case: its one-shot is only held, and the next Play would resume
        // it, giving 1.5 instead of 1.0.
        source->Stop();
    }
}

TEST_F(AudioSourceTest, PlayAfterPauseRestartsTheClipAndResumesTheOneShots) {
    // Both clips outlast the test, so each stretch that sounds must be 0.25 + 0.5 = 0.75. With the
    // one-shot still held it would be 0.25.
    auto* source = MakeSource(AudioGroup::Pad, audiotest::ConstantClip("main", 1000, 0.25f));
    source->Play();
    source->PlayOneShot(audiotest::ConstantClip("shot", 1000, 0.5f));
    std::vector<float> out;
    PullInto(out, 10);
    EXPECT_EQ(out.back(), 0.75f);
    source->Pause();
    out.clear();
    PullInto(out, 10);
    EXPECT_EQ(out, std::vector<float>(20, 0.0f));
    source->Play();
    out.clear();
    PullInto(out, 10);
    EXPECT_EQ(out, std::vector<float>(20, 0.75f)) << "nothing stays held by the pause";
    // Constant samples cannot show where the clip is. The position does: 10 means it restarted, 20
    // would mean it went on.
    EXPECT_EQ(source->timeSamples(), 10);
}

TEST_F(AudioSourceTest, RefusesToPlayWhatItCannotAndSaysWhy) {
    // One capture spans all the refusals, so each check looks for wording that belongs to its own
    // cause.
    Log::Capture log;
    auto* source = MakeSource(AudioGroup::Pad);
    source->Play();
    EXPECT_TRUE(log.Contains({"source1", "no clip"}));

    source->SetClip(platform::AudioClip::FromAsset("samples/none/40"));
    source->Play();
    EXPECT_TRUE(log.Contains({"'40'", "not loaded"}));
    EXPECT_FALSE(source->isPlaying());

    // With a playable clip set, the inactive object is the only reason left to refuse.
    source->SetClip(RampClip("r", 100));
    source->gameObject().SetActive(false);
    source->Play();
    EXPECT_TRUE(log.Contains({"not active"}));
    EXPECT_FALSE(source->isPlaying());
    std::vector<float> out;
    PullInto(out, 10);
    EXPECT_EQ(out, std::vector<float>(20, 0.0f));
}

TEST_F(AudioSourceTest, SamplesAreHeldWhileTheyPlayAndReleasedAfter) {
    auto clip = RampClip("temp", 500);
    // A weak pointer watches the samples without keeping them alive.
    std::weak_ptr<const std::vector<float>> samples = clip->sharedSamples();
    auto* source = MakeSource(AudioGroup::Pad);
    source->PlayOneShot(clip);
    // Drops the test's own reference while the one-shot has yet to render.
    clip.reset();
    std::vector<float> out;
    PullInto(out, 300);
    EXPECT_FALSE(samples.expired()) << "the voice still reads them";
    // Brings the total to 600 frames, past the clip's 500, so the voice ends within this pull. The
    // last check, on frame 499, shows that the samples were played to the end before they were
    // released.
    PullInto(out, 300);
    EXPECT_TRUE(samples.expired()) << "the voice ended and let them go";
    EXPECT_NE(out[2 * 499], 0.0f);
}

TEST_F(AudioSourceTest, DestroyingASourceSilencesItAndFreesItsSlot) {
    auto* source = MakeSource(AudioGroup::Pad, audiotest::ConstantClip("c", 5000, 0.5f));
    // A looping clip never runs out, so the silence below must come from the destruction.
    source->SetLoop(true);
    source->Play();
    std::vector<float> out;
    PullInto(out, 10);
    platform::GameObject::Destroy(&source->gameObject());
    platform::SceneManager::EndOfFrame();
    out.clear();
    PullInto(out, 10);
    EXPECT_EQ(out, std::vector<float>(20, 0.0f));
    // Every slot can be taken again; voices beyond the table are refused,
    // never stolen, and the sources that lost out report it.
    Log::Capture log;
    const auto clip = audiotest::ConstantClip("x", 10, 0.0f);
    std::vector<platform::AudioSource*> sources;
    // Takes the full number of slots. Had the destroyed source kept its slot, the last of these
    // would be refused and logged.
    for (int i = 0; i < platform::AudioVoices::MAX_SOURCES; ++i) {
        sources.push_back(MakeSource(AudioGroup::Pad, clip));
        sources.back()->Play();
    }
    EXPECT_FALSE(log.Contains({"slots are in use"}));
    // One frame is less than the clips' 10, so the sources that got a voice are still playing when
    // they are counted.
    PullInto(out, 1);
    int playing = 0;
    for (auto* s : sources) playing += s->isPlaying() ? 1 : 0;
    EXPECT_EQ(playing, platform::AudioVoices::MAX_VOICES);
    EXPECT_TRUE(sources.front()->isPlaying()) << "the first voices keep theirs";
    EXPECT_EQ(mixer.DroppedVoiceCount(),
              static_cast<std::uint64_t>(platform::AudioVoices::MAX_SOURCES -
                                         platform::AudioVoices::MAX_VOICES));
    // One source more than there are slots.
    MakeSource(AudioGroup::Pad, clip)->Play();
    EXPECT_TRUE(log.Contains({"slots are in use"}));
}

}  // namespace
