// The mixer's chain: exposed parameters, the Guitar render slot through the
// effects, the final-mix taps, the device layout, the callback's real-time
// rules, and a render thread racing the main thread.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/app/Log.h"
#include "platform/audio/AudioFixture.h"
#include "support/AllocationCounter.h"
#include "support/AudioAnalysis.h"
#include "support/Wait.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {

using audiotest::ConstantClip;
using platform::AudioGroup;
using platform::AudioMixer;

// PullInto appends to the vector it is given, so a test clears the vector or takes a fresh one
// when it wants only the newest frames. Sources come from MakeSource and feed the same mixer that
// the device pulls from.
class AudioMixerTest : public audiotest::AudioFixture {};

// A deterministic signal in [-0.5, 0.5) with negative zeros and tiny values
// among it, so "bit-identical" means every bit.
float Signal(std::uint32_t n) {
    // The product wraps modulo 2^32, which is well defined for unsigned values, so the same n
    // gives the same sample on both the writing and the checking side. For n = 0 this leaves
    // 12345, a multiple of neither 97 nor 89, and the result is 48 / 2^24 - 0.5.
    n = n * 2654435761u + 12345u;
    if (n % 97 == 0) return -0.0f;
    if (n % 89 == 0) return 1e-30f;
    // The shift leaves 24 bits, which a float holds exactly, so the quotient stays below 1 and
    // never rounds up to it.
    return static_cast<float>(n >> 8) / static_cast<float>(1u << 24) - 0.5f;
}

TEST(AudioMixerParameters, ExposesTheFourNamesAndRefusesOthers) {
    AudioMixer mixer;
    struct Case {
        const char* name;
        float initial;
        float set;
    };
    const Case cases[] = {
        {"GuitarPitchShifter", 1.0f, 1.5f},
        {"PadPitchShifter", 1.0f, 0.75f},
        {"Decay", 0.0f, 2.5f},
        {"Ui", 0.0f, -80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value no parameter starts with, so the comparison below shows that GetFloat really
        // wrote.
        float value = -1234.0f;
        ASSERT_TRUE(mixer.GetFloat(c.name, &value));
        EXPECT_EQ(value, c.initial);
        EXPECT_TRUE(mixer.SetFloat(c.name, c.set));
        // This sits between the good set and the read-back, so the last check also proves that the
        // refused value did not replace the stored one.
        EXPECT_FALSE(mixer.SetFloat(c.name, std::nanf(""))) << "not finite: refused";
        ASSERT_TRUE(mixer.GetFloat(c.name, &value));
        EXPECT_EQ(value, c.set);
    }
    // A refused read must leave this value as it is.
    float value = 7.0f;
    EXPECT_FALSE(mixer.SetFloat("Master", 0.0f));
    EXPECT_FALSE(mixer.GetFloat("ui", &value)) << "names are exact";
    EXPECT_EQ(value, 7.0f);
}

TEST_F(AudioMixerTest, UiVolumeIsInDecibels) {
    struct Case {
        float db;
        float gain;
        float tolerance;
    };
    // The gain is 10^(dB/20), so -20 dB gives 0.1. At -80 dB that formula would still give 0.0001,
    // but the case has no tolerance: from there down the group must be fully silent.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},   {-6.0206f, 0.5f, 1e-5f}, {-20.0f, 0.1f, 1e-6f},
        {-80.0f, 0.0f, 0.0f}, {-120.0f, 0.0f, 0.0f},
    };
    // Five pulls of 300 frames use 1500 frames of these long clips, so neither runs out. The
    // constant levels make the expected sum the same on every frame.
    auto* ui = MakeSource(AudioGroup::Ui, ConstantClip("tone", 100000, 0.8f));
    auto* pad = MakeSource(AudioGroup::Pad, ConstantClip("pad", 100000, 0.125f));
    ui->Play();
    pad->Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        ASSERT_TRUE(mixer.SetFloat("Ui", c.db));
        std::vector<float> out;
        // The check starts at the first frame pulled after the change, so a volume that took a
        // while to glide to its new value would fail here.
        PullInto(out, 300);
        for (float v : out)
            ASSERT_NEAR(v, 0.125f + 0.8f * c.gain, c.tolerance) << "Pad is untouched";
    }
}

TEST_F(AudioMixerTest, GuitarSlotReachesTheDeviceBitForBitWithEffectsAtRest) {
    // Counts frames over all callbacks, so the signal runs on unbroken however the pulls are cut
    // into blocks.
    std::uint32_t written = 0;
    bool zeroed = true;
    int largest = 0;
    mixer.SetGuitarRenderer([&](float* buffer, int frames, int channels) {
        for (int i = 0; i < frames * channels; ++i) zeroed &= buffer[i] == 0.0f;
        largest = std::max(largest, frames);
        for (int f = 0; f < frames; ++f) {
            buffer[f * channels] = Signal(written);
            // The right channel reads the signal a million frames further on, so swapped or
            // duplicated channels cannot match.
            buffer[f * channels + 1] = Signal(written + 1000000);
            ++written;
        }
    });
    ASSERT_TRUE(mixer.SetFloat("GuitarPitchShifter", 1.0f));
    ASSERT_TRUE(mixer.SetFloat("Decay", 0.0f));
    std::uint32_t checked = 0;
    // The sizes cover one full block, a part of one, several blocks with a remainder, and a pull
    // of three frames. The renderer must be asked for exactly the frames that were pulled, in
    // order.
    for (int frames : {256, 100, 735, 1024, 3}) {
        const auto out = device.Pull(frames);
        for (int f = 0; f < frames; ++f, ++checked) {
            const float left = Signal(checked);
            const float right = Signal(checked + 1000000);
            // Bytes are compared because -0.0f == 0.0f holds. A stage that merely added zero would
            // turn -0.0 into +0.0 and still pass a float comparison.
            ASSERT_EQ(std::memcmp(&out[2 * f], &left, sizeof(float)), 0) << "frame " << checked;
            ASSERT_EQ(std::memcmp(&out[2 * f + 1], &right, sizeof(float)), 0)
                << "frame " << checked;
        }
    }
    EXPECT_TRUE(zeroed) << "the slot gets a zeroed buffer";
    EXPECT_EQ(largest, device.BufferFrames()) << "long pulls are rendered in device blocks";
}

TEST_F(AudioMixerTest, GuitarSlotGoesThroughTheReverbWhenItHasADecay) {
    // Counts down over callbacks and runs out inside the first block of 256. After that the
    // renderer writes nothing, so all later sound comes from the effects.
    int burst = 64;
    mixer.SetGuitarRenderer([&](float* buffer, int frames, int) {
        for (int f = 0; f < frames && burst > 0; ++f, --burst)
            buffer[2 * f] = buffer[2 * f + 1] = 0.5f;
    });
    ASSERT_TRUE(mixer.SetFloat("Decay", 2.0f));
    // This pull contains the burst itself and is thrown away. The 20 pulls that follow hold only
    // what is left of it.
    device.Pull(256);
    double tail = 0;
    for (int i = 0; i < 20; ++i) {
        for (float v : device.Pull(256)) tail += std::fabs(v);
    }
    EXPECT_GT(tail, 0.0) << "the slot's burst rings on after it stopped";

    // An empty function takes the renderer out of the slot.
    mixer.SetGuitarRenderer({});
    ASSERT_TRUE(mixer.SetFloat("Decay", 0.0f));
    // The first block after the change is not checked; exact zeros are required from the second
    // one on.
    device.Pull(256);
    for (float v : device.Pull(256)) ASSERT_EQ(v, 0.0f) << "no slot, dry: silence";
}

TEST_F(AudioMixerTest, SourcesOnGuitarAddToTheSlot) {
    // 0.25, 0.125 and their sum 0.375 are all exact in binary, so the comparison needs no
    // tolerance.
    mixer.SetGuitarRenderer([](float* buffer, int frames, int) {
        for (int i = 0; i < frames * 2; ++i) buffer[i] = 0.25f;
    });
    MakeSource(AudioGroup::Guitar, ConstantClip("g", 1000, 0.125f))->Play();
    for (float v : device.Pull(300)) ASSERT_EQ(v, 0.375f);
}

TEST_F(AudioMixerTest, TapsSeeExactlyWhatGoesToTheDevice) {
    std::vector<float> tapped;
    // The tap appends while the mixer renders. The 1001 frames pulled below make 2002 samples, so
    // this reserve keeps the vector from reallocating in the callback.
    tapped.reserve(100000);
    int tappedChannels = 0;
    const int tap = mixer.AddTap([&](const float* buffer, int frames, int channels) {
        tapped.insert(tapped.end(), buffer, buffer + frames * channels);
        tappedChannels = channels;
    });
    ASSERT_GE(tap, 0);
    auto* pad = MakeSource(AudioGroup::Pad, audiotest::RampClip("pad", 5000));
    auto* ui = MakeSource(AudioGroup::Ui, audiotest::RampClip("ui", 3000));
    pad->Play();
    ui->Play();
    // With a Ui volume below 0 dB and a signal in the Guitar slot, a tap that listened before the
    // group gains or before the slot was mixed in would see something else than the device.
    mixer.SetFloat("Ui", -12.0f);
    mixer.SetGuitarRenderer([](float* buffer, int frames, int) {
        for (int i = 0; i < frames * 2; ++i) buffer[i] = Signal(static_cast<std::uint32_t>(i));
    });
    std::vector<float> device_out;
    for (int frames : {256, 735, 10}) PullInto(device_out, frames);
    // The lengths are compared too, so a tap that was called for more or fewer frames than were
    // pulled would fail.
    EXPECT_EQ(tapped, device_out);
    EXPECT_EQ(tappedChannels, 2);

    mixer.RemoveTap(tap);
    const std::size_t before = tapped.size();
    device.Pull(256);
    EXPECT_EQ(tapped.size(), before) << "a removed tap is not called";
}

TEST_F(AudioMixerTest, TapsAreLimitedAndTheirSlotsReused) {
    platform::Log::Capture log;
    std::vector<int> ids;
    for (int i = 0; i < AudioMixer::MAX_TAPS; ++i) {
        ids.push_back(mixer.AddTap([](const float*, int, int) {}));
        ASSERT_GE(ids.back(), 0);
    }
    EXPECT_EQ(mixer.AddTap([](const float*, int, int) {}), -1);
    EXPECT_TRUE(log.Contains({"taps are in use"}));
    // With the table full this is the only free slot, so the next AddTap has to return the same
    // id. It must do so with no render in between.
    mixer.RemoveTap(ids[3]);
    EXPECT_EQ(mixer.AddTap([](const float*, int, int) {}), ids[3]);
}

TEST_F(AudioMixerTest, RenderFitsTheDeviceLayout) {
    // Two frames, both with 0.5 on the left and 0.25 on the right.
    auto lr = platform::AudioClip::FromSamples("lr2", 2, 44100, {0.5f, 0.25f, 0.5f, 0.25f});
    auto* source = MakeSource(AudioGroup::Pad, lr);
    struct Case {
        int channels;
        std::vector<float> frame;
    };
    // One channel gets the average, (0.5 + 0.25) / 2 = 0.375. With four, the first two carry left
    // and right and the others are silent.
    const Case cases[] = {
        {1, {0.375f}},
        {2, {0.5f, 0.25f}},
        {4, {0.5f, 0.25f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        // The render below uses up the clip's two frames, so each case has to start the source
        // again.
        source->Play();
        // The fill value shows any sample the render leaves unwritten, which matters for the
        // silent channels.
        std::vector<float> out(static_cast<std::size_t>(2 * c.channels), 9.0f);
        mixer.Render(out.data(), 2, c.channels);
        for (int f = 0; f < 2; ++f) {
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_EQ(out[f * c.channels + ch], c.frame[ch]);
        }
    }
}

// A 441 Hz clip authored at 44.1 kHz on the Pad group of a 48 kHz device
// with the rate's correction: it sounds at 441 Hz and at its own level, sets
// in without a step, and lasts as long as it was made to.
class AudioMixer48kHzTest : public AudioMixerTest {
  protected:
    void TearDown() override {
        platform::SceneManager::ResetRunState();  // the sources before their mixer
        device48.Stop();
        AudioMixerTest::TearDown();
    }
    // Declared before the device, which takes its address. Members are destroyed in reverse order,
    // so the device goes first.
    AudioMixer mixer48;
    platform::HeadlessAudioDevice device48{&mixer48, 48000};
};

TEST_F(AudioMixer48kHzTest, PadClipKeepsItsPitchAndLengthOnA48kHzDevice) {
    constexpr int RATE = 48000;
    constexpr float HZ = 441.0f;
    constexpr float AMPLITUDE = 0.5f;
    constexpr int CLIP_FRAMES = 44100;  // one second
    std::vector<float> samples;
    for (int f = 0; f < CLIP_FRAMES; ++f) {
        const float v = AMPLITUDE * std::sin(2.0f * static_cast<float>(M_PI) * HZ *
                                             static_cast<float>(f) / 44100.0f);
        samples.insert(samples.end(), {v, v});
    }
    ASSERT_TRUE(device48.Start());
    // Played frame for frame at 48 kHz, the clip would sound at 441 * 48000 / 44100 = 480 Hz and
    // end after 44100 output frames. The checks below ask for 441 Hz and about 48000 frames
    // instead.
    ASSERT_TRUE(mixer48.SetFloat("PadPitchShifter", 48000.0f / 44100.0f));
    auto* object = platform::SceneManager::Current().CreateObject("pad48");
    auto* pad = object->AddComponent<platform::AudioSource>(&mixer48);
    pad->SetOutputGroup(AudioGroup::Pad);
    pad->SetClip(platform::AudioClip::FromSamples("tone", 2, 44100, std::move(samples)));
    pad->Play();
    std::vector<float> left;
    // One and a half seconds, rounded up to whole blocks, so the recording runs past the clip's
    // end and that end can be located.
    for (int pulled = 0; pulled < RATE * 3 / 2; pulled += 256) {
        const auto got = device48.Pull(256);
        for (std::size_t i = 0; i < got.size(); i += 2) left.push_back(got[i]);
    }

    // Pitch and level are measured from 0.25 s to 0.75 s, clear of the onset and the end.
    EXPECT_NEAR(testutil::ZeroCrossingHz(left, RATE, RATE / 4, RATE * 3 / 4), HZ, 1.0);
    float peak = 0.0f;
    for (int i = RATE / 4; i < RATE * 3 / 4; ++i) peak = std::max(peak, std::fabs(left[i]));
    EXPECT_NEAR(peak, AMPLITUDE, 0.01f);
    // The steepest a 441 Hz sine of this level gets between two frames, with
    // a margin; a step at the start (or anywhere) goes past it.
    const float steepest = 1.1f * AMPLITUDE * 2.0f * static_cast<float>(M_PI) * HZ / RATE;
    // The limit comes to about 0.032 per frame. The loop starts at the very first step and stops
    // at half a second, so the clip's end is not held to it.
    for (int i = 1; i < RATE / 2; ++i)
        ASSERT_LE(std::fabs(left[i] - left[i - 1]), steepest) << "frame " << i;
    // One second of clip is one second of output, give or take the filter.
    int sounding = 0;
    // Keeps the last frame above 0.01, a fiftieth of the amplitude, so a faint remainder from the
    // filter does not count as sound.
    for (int i = 0; i < static_cast<int>(left.size()); ++i)
        if (std::fabs(left[i]) > 0.01f) sounding = i;
    EXPECT_NEAR(sounding, RATE, 40);
}

TEST(AudioMixerRender, PlaysSilenceAndCountsAMissWhenItLacksSomething) {
    AudioMixer mixer;
    // A non-zero fill, so the zeros expected below must have been written by Render.
    std::vector<float> out(512, 3.0f);
    mixer.Render(out.data(), 256, 2);
    EXPECT_EQ(out, std::vector<float>(512, 0.0f)) << "not started: silence";
    EXPECT_EQ(mixer.MissCount(), 1u);
    // A null buffer and a channel count of zero leave nowhere to write, yet each counts as a miss,
    // which takes the count from 1 to 3.
    mixer.Render(nullptr, 256, 2);
    mixer.Render(out.data(), 256, 0);
    EXPECT_EQ(mixer.MissCount(), 3u);
    mixer.Render(out.data(), 0, 2);
    EXPECT_EQ(mixer.MissCount(), 3u) << "nothing asked, nothing missed";

    // Once the mixer is started, silence is a proper result: with no source playing, the output is
    // zero and the count stays at 3. Start does not reset the count either.
    mixer.Start(44100, 256);
    out.assign(512, 3.0f);
    mixer.Render(out.data(), 256, 2);
    EXPECT_EQ(out, std::vector<float>(512, 0.0f));
    EXPECT_EQ(mixer.MissCount(), 3u);
    EXPECT_EQ(mixer.OutputSampleRate(), 44100);
    mixer.Stop();
}

#if defined(__x86_64__) || defined(__i386__)
TEST_F(AudioMixerTest, RenderFlushesDenormalsAndRestoresTheCallersMode) {
    // The two bits of the SSE control register that flush denormal results to zero (0x8000) and
    // read denormal inputs as zero (0x0040).
    constexpr unsigned FTZ_DAZ = 0x8040;
    const unsigned before = _mm_getcsr();
    ASSERT_EQ(before & FTZ_DAZ, 0u) << "the test thread starts in the default mode";
    unsigned inside = 0;
    mixer.SetGuitarRenderer([&](float*, int, int) { inside = _mm_getcsr(); });
    device.Pull(64);
    EXPECT_EQ(inside & FTZ_DAZ, FTZ_DAZ) << "callbacks run with denormals flushed";
    // The whole register is compared, so its rounding mode and sticky exception flags must come
    // back as well.
    EXPECT_EQ(_mm_getcsr(), before);
}
#endif

TEST_F(AudioMixerTest, RenderAllocatesNothingAfterWarmUp) {
    {
        // Shows first that the counter notices an allocation; without this, the zero expected at
        // the end would prove nothing.
        testutil::AllocationCounter counter;
        std::vector<int> probe(16, 1);
        EXPECT_GE(counter.Count(), 1) << "the counter sees a vector's allocation";
    }
    // Room for the largest render below, 4096 stereo frames, so the tap can copy without growing
    // anything.
    std::vector<float> tapped(2 * 4096);
    mixer.AddTap([&](const float* buffer, int frames, int channels) {
        std::memcpy(tapped.data(), buffer, sizeof(float) * frames * channels);
    });
    mixer.SetGuitarRenderer([](float* buffer, int frames, int) {
        for (int i = 0; i < frames * 2; ++i) buffer[i] = 0.01f;
    });
    const auto clip = audiotest::RampClip("r", 50000);
    auto* guitar = MakeSource(AudioGroup::Guitar, clip);
    auto* pad = MakeSource(AudioGroup::Pad, clip);
    auto* ui = MakeSource(AudioGroup::Ui, clip);
    for (auto* s : {guitar, pad, ui}) {
        // Looping keeps the voices going through all the renders, so the measured calls do real
        // mixing work.
        s->SetLoop(true);
        s->Play();
    }
    mixer.SetFloat("Ui", -6.0f);
    mixer.SetFloat("PadPitchShifter", 48000.0f / 44100.0f);  // the Pad group resampled
    std::vector<float> out(2 * 4096);
    for (int i = 0; i < 8; ++i) mixer.Render(out.data(), 256, 2);  // warm-up

    // Commands queued by the main thread are applied inside the render.
    pad->PlayOneShot(clip, 0.5f);
    ui->PlayOneShot(clip, 0.5f);
    guitar->Pause();
    long allocations = 0;
    for (int frames : {256, 256, 1000, 4096}) {
        // A new counter for each render, alive only around the call, so what the main thread
        // allocates when it queues commands is not counted.
        testutil::AllocationCounter counter;
        mixer.Render(out.data(), frames, 2);
        allocations += counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(mixer.MissCount(), 0u);
    // The tap copies to the start of its vector on every call. A match over all 4096 frames
    // therefore means that the last render reached the tap in one call, not block by block.
    EXPECT_EQ(std::memcmp(tapped.data(), out.data(), sizeof(float) * 2 * 4096), 0);
}

TEST(AudioMixerThreaded, MainThreadCallsRaceARenderThreadSafely) {
    platform::SceneManager::ResetRunState();
    AudioMixer mixer;
    mixer.Start(44100, 256);
    std::atomic<long> renders{0};
    std::jthread audio([&](std::stop_token stop) {
        std::vector<float> out(2 * 512);
        while (!stop.stop_requested()) {
            mixer.Render(out.data(), 512, 2);
            renders.fetch_add(1);
        }
    });

    auto* object = platform::SceneManager::Current().CreateObject("s");
    auto* a = object->AddComponent<platform::AudioSource>(&mixer);
    auto* b = object->AddComponent<platform::AudioSource>(&mixer);
    a->SetClip(audiotest::RampClip("a", 3000));
    a->SetOutputGroup(AudioGroup::Pad);
    const auto shot = ConstantClip("b", 700, 0.1f);
    // Each tap's function holds a copy of this pointer. Once the test drops its own, the weak
    // pointer expires only when every one of those functions has been destroyed.
    auto counted = std::make_shared<std::atomic<long>>(0);
    std::weak_ptr<std::atomic<long>> tapState = counted;
    // The calls go on until the render thread has rendered a good many
    // buffers meanwhile.
    const long before = renders.load();
    EXPECT_TRUE(testutil::RaceUntil(
        2000,
        [&](int i) {
            a->Play();
            b->PlayOneShot(shot);
            a->SetVolume(static_cast<float>(i % 10) / 10.0f);
            if (i % 3 == 0) a->Pause();
            if (i % 3 == 1) a->UnPause();
            (void)a->timeSamples();
            (void)a->isPlaying();
            mixer.SetFloat("Ui", static_cast<float>(-(i % 80)));
            // The table can be full here, because some taps stay installed; AddTap then returns
            // -1, and that value goes to RemoveTap as well.
            const int tap =
                mixer.AddTap([counted](const float*, int, int) { counted->fetch_add(1); });
            // i is captured by value because the render thread may call the renderer after this
            // iteration has ended.
            mixer.SetGuitarRenderer([i](float* buffer, int frames, int) {
                buffer[0] = frames > 0 ? 0.001f * static_cast<float>(i % 5) : 0.0f;
            });
            if (i % 500 != 1) mixer.RemoveTap(tap);  // a few stay installed
            if (i % 100 == 0) std::this_thread::yield();
        },
        [&] { return renders.load() >= before + 100; }))
        << "the render thread never rendered alongside";
    counted.reset();
    // The render thread must be joined before the mixer stops, since a render on a stopped mixer
    // would count as a miss and break the check below.
    audio.request_stop();
    audio.join();
    mixer.Stop();
    // Ids are slot indices, so this also clears the taps that were left installed and whose ids
    // were not kept.
    for (int i = 0; i < AudioMixer::MAX_TAPS; ++i) mixer.RemoveTap(i);
    mixer.SetGuitarRenderer({});
    // Removed functions may be held back while a render could still be using them. With the render
    // thread gone, this call must release them all.
    mixer.Collect();
    EXPECT_TRUE(tapState.expired()) << "every removed tap was freed once no render used it";
    EXPECT_EQ(mixer.MissCount(), 0u);
    // The sources hold the address of the local mixer, so they have to be gone before it is
    // destroyed at the end of the test.
    platform::SceneManager::ResetRunState();
}

}  // namespace
