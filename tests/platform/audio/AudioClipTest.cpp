// Decoding clips with libsndfile from assets, asynchronous loading, and the
// faults that are logged by name.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/app/TempDir.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Pcm16.h"
#include "platform/rx/MainThread.h"
#include "platform/rx/ThreadPool.h"

namespace {

using platform::AudioClip;
using platform::Log;
using platform::MainThread;
using platform::Resources;
using LoadState = AudioClip::LoadState;

// Interleaved frames with distinct channels: a rising left, a falling right.
std::vector<float> Ramp(int frames, int channels) {
    // The value climbs from 0 to 199/256, about 0.78, and starts again every 200 frames, so it
    // never reaches full scale. Frame 3 in stereo gives 3/256 and -3/256.
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const float v = static_cast<float>(f % 200) / 256.0f;
            samples.push_back(c == 0 ? v : -v);
        }
    }
    return samples;
}

// Writes `samples` with libsndfile in `format`.
void WriteSoundFile(const std::filesystem::path& path, int format, int channels, int rate,
                    const std::vector<float>& samples) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A fatal assertion leaves only this function; the calling test goes on.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // One frame holds a sample for each channel. An empty vector gives 0 frames, and thus a file
    // with a header and no audio.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
    // Closing completes the file, which must happen before a clip reads it.
    sf_close(file);
}

class AudioClipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MainThread::ResetRunState();
        Resources::SetRoot(_dir.Path());
    }
    void TearDown() override {
        // Worker threads may still be loading from the directory, so the pool has to be idle
        // before the root is cleared and the directory is deleted.
        platform::ThreadPool::Shared().WaitIdle();
        MainThread::ResetRunState();
        Resources::SetRoot({});
    }
    testutil::TempDir _dir;
};

// One sound file to write: `format` joins a libsndfile container with a sample encoding, and
// `rate` is in frames per second.
struct Encoding {
    const char* file;
    int format;
    int channels;
    int rate;
};

TEST_F(AudioClipTest, DecodesWavAndFlacAssetsInEitherStorage) {
    const Encoding encodings[] = {
        {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100},
        {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100},
        {"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100},
        {"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 22050},
    };
    // More frames than one decoding chunk, so the 16-bit storage converts
    // several chunks.
    constexpr int FRAMES = 5000;
    for (const auto storage : {AudioClip::Storage::Float, AudioClip::Storage::Pcm16}) {
        const bool pcm16 = storage == AudioClip::Storage::Pcm16;
        for (const Encoding& e : encodings) {
            SCOPED_TRACE(std::string(e.file) + (pcm16 ? " as 16-bit" : " as float"));
            const std::vector<float> written = Ramp(FRAMES, e.channels);
            std::filesystem::create_directories(_dir / "notes");
            WriteSoundFile(_dir / "notes" / e.file, e.format, e.channels, e.rate, written);

            // The extension is part of the asset name here because stereo.wav and stereo.flac
            // differ in nothing else; by the bare name both would match. The clip's own name still
            // drops folder and extension, giving "stereo".
            auto clip = AudioClip::FromAsset(std::string("notes/") + e.file, storage);
            EXPECT_EQ(clip->name(), std::filesystem::path(e.file).stem().string());
            EXPECT_EQ(clip->storage(), storage);
            EXPECT_EQ(clip->loadState(), LoadState::Unloaded);
            EXPECT_EQ(clip->frames(), 0) << "nothing is reported before it loads";

            ASSERT_TRUE(clip->Load());
            EXPECT_EQ(clip->loadState(), LoadState::Loaded);
            EXPECT_EQ(clip->channels(), e.channels);
            EXPECT_EQ(clip->frames(), FRAMES);
            EXPECT_EQ(clip->frequency(), e.rate);
            // In seconds: 5000 frames last about 0.113 at 44100 and about 0.227 at 22050.
            EXPECT_DOUBLE_EQ(clip->length(), static_cast<double>(FRAMES) / e.rate);
            // Each storage fills its own accessor only.
            EXPECT_EQ(clip->samples().empty(), pcm16);
            EXPECT_EQ(clip->samples16().empty(), !pcm16);
            // This counts samples, not frames: 10000 for a stereo file of 5000 frames.
            const std::size_t count = pcm16 ? clip->samples16().size() : clip->samples().size();
            ASSERT_EQ(count, written.size());
            for (std::size_t i = 0; i < count; ++i) {
                // The ramp's values are multiples of 1/256: every format here
                // holds them within a 16-bit file's step; 16-bit storage adds
                // at most half its own.
                const float got =
                    pcm16 ? platform::Pcm16::ToFloat(clip->samples16()[i]) : clip->samples()[i];
                // The tolerance is about 0.0000305 for float storage and about 0.0000458 for
                // 16-bit storage, far below the ramp's step of 1/256, so a sample that is shifted
                // or from the wrong channel fails.
                ASSERT_NEAR(got, written[i], 1.0 / 32768 + (pcm16 ? 0.5 / 32767 : 0.0))
                    << "sample " << i;
            }
        }
    }
}

// Walks one clip through its states on a single thread: a reservation is made, called off, made
// again and finally used up by a reader.
TEST_F(AudioClipTest, AReservedLoadRunsOnceOrIsCalledOff) {
    std::filesystem::create_directories(_dir / "r");
    WriteSoundFile(_dir / "r/40.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, Ramp(300, 2));
    auto clip = AudioClip::FromAsset("r/40", AudioClip::Storage::Pcm16);
    EXPECT_EQ(clip->AwaitLoad(), LoadState::Unloaded) << "nothing asked for, nothing loads";

    // Reserving moves the clip to Loading although nothing decodes yet. From there a second
    // Reserve and a plain Load both return false, which leaves the load to whoever runs the
    // reservation.
    ASSERT_TRUE(clip->Reserve());
    EXPECT_EQ(clip->loadState(), LoadState::Loading);
    EXPECT_FALSE(clip->Reserve());
    EXPECT_FALSE(clip->Load()) << "a reserved load is not run twice";
    EXPECT_TRUE(clip->CancelReserved());
    EXPECT_EQ(clip->loadState(), LoadState::Unloaded);
    // The reservation was called off, so there is nothing left to run, and AwaitLoad returns at
    // once instead of waiting.
    EXPECT_FALSE(clip->RunReserved());
    EXPECT_EQ(clip->AwaitLoad(), LoadState::Unloaded);

    // Reserved again: a reader that needs it decodes it at once.
    ASSERT_TRUE(clip->Reserve());
    // No worker has been given this load, so the reader must run it on its own thread; merely
    // waiting would never end.
    EXPECT_EQ(clip->AwaitLoad(), LoadState::Loaded);
    EXPECT_EQ(clip->frames(), 300);
    // The reservation is used up. Running, cancelling or reserving again returns false and must
    // leave the loaded state alone.
    EXPECT_FALSE(clip->RunReserved());
    EXPECT_FALSE(clip->CancelReserved());
    EXPECT_FALSE(clip->Reserve());
    EXPECT_EQ(clip->loadState(), LoadState::Loaded);
}

// Loads on the shared pool's worker threads.
class AudioClipThreaded : public AudioClipTest {};

TEST_F(AudioClipThreaded, LoadAsyncReportsNotLoadedUntilItPublishesOnTheMainThread) {
    std::filesystem::create_directories(_dir / "s");
    WriteSoundFile(_dir / "s/40.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, Ramp(4000, 2));
    auto clip = AudioClip::FromAsset("s/40");
    // Filled by the callback, which runs on this thread inside Drain, so no lock is needed.
    std::vector<LoadState> published;
    auto subscription = clip->onLoaded().Subscribe([&](LoadState s) { published.push_back(s); });

    clip->LoadAsync();
    // A quick worker may already have finished, so the state can be Loading or Loaded here; only
    // Unloaded is ruled out.
    EXPECT_NE(clip->loadState(), LoadState::Unloaded);
    clip->LoadAsync();  // already loading: no second load, no second report
    platform::ThreadPool::Shared().WaitIdle();
    // The state changes as soon as the worker is done, while the subscribers hear of it only when
    // the main thread drains its queue.
    EXPECT_EQ(clip->loadState(), LoadState::Loaded);
    EXPECT_TRUE(published.empty()) << "the outcome waits for the main thread";

    MainThread::Drain();
    // Exactly one entry: the second LoadAsync added no report of its own.
    EXPECT_EQ(published, std::vector<LoadState>{LoadState::Loaded});
    EXPECT_EQ(clip->frames(), 4000);
}

// A reader waits for a reserved load that a worker runs, whichever of the two
// comes first, and the load runs once.
TEST_F(AudioClipThreaded, AReaderWaitsForAReservedLoadRunningElsewhere) {
    std::filesystem::create_directories(_dir / "w");
    // About 4.5 seconds of sound, so that decoding takes long enough for the two threads to meet
    // in it.
    WriteSoundFile(_dir / "w/40.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, Ramp(200000, 2));
    for (int round = 0; round < 20; ++round) {
        auto clip = AudioClip::FromAsset("w/40", AudioClip::Storage::Pcm16);
        ASSERT_TRUE(clip->Reserve());
        std::atomic<int> ran{0};
        // The task holds its own reference to the clip but only a reference to the counter, which
        // lives for one round.
        platform::ThreadPool::Shared().Submit([clip, &ran] { ran += clip->RunReserved() ? 1 : 0; });
        // Races with the worker for the same reservation; `here` tells whether this thread won. If
        // it lost, AwaitLoad below has to wait for the worker.
        const bool here = clip->RunReserved();
        ASSERT_EQ(clip->AwaitLoad(), LoadState::Loaded);
        EXPECT_EQ(clip->frames(), 200000);
        // The task must have finished before its counter is read and goes out of scope.
        platform::ThreadPool::Shared().WaitIdle();
        // The sum is 1 whichever side won; 0 would mean that neither reports having run the load,
        // 2 that both did.
        EXPECT_EQ(ran.load() + (here ? 1 : 0), 1) << "round " << round;
    }
}

// Clips that fail while others decode beside them each report their own
// fault, never the clear state of another clip's open.
TEST_F(AudioClipThreaded, ParallelFailuresReportTheirOwnFault) {
    std::filesystem::create_directories(_dir / "p");
    WriteSoundFile(_dir / "p/good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, Ramp(64, 1));
    _dir.Write("p/bad.wav", "RIFF this is not a sound file at all");
    Log::Capture log;
    std::vector<std::shared_ptr<AudioClip>> clips;
    // Even numbers take the bad file and odd ones the good file, so 200 of the 400 clips must
    // fail.
    for (int i = 0; i < 400; ++i) clips.push_back(AudioClip::FromAsset(i % 2 ? "p/good" : "p/bad"));
    for (const auto& clip : clips) clip->LoadAsync();
    platform::ThreadPool::Shared().WaitIdle();
    int failed = 0;
    for (const auto& line : log.Lines()) {
        if (line.text.find("cannot decode") == std::string::npos) continue;
        ++failed;
        // "No Error" is libsndfile's text for a clear error state; in a failure line it would mean
        // that the fault was read after another open had reset it.
        EXPECT_EQ(line.text.find("No Error"), std::string::npos) << line.text;
    }
    EXPECT_EQ(failed, 200);
}

TEST_F(AudioClipTest, FaultsLeaveTheClipFailedAndAreLoggedWithItsName) {
    // Starts like a WAV file but has no valid structure after that, so it reaches the decoder and
    // fails there.
    _dir.Write("bad/garbage.wav", "RIFF this is not a sound file at all");
    _dir.Write("bad/empty.wav", "");
    std::filesystem::create_directories(_dir / "bad");
    // A valid file without frames: it opens, and is then refused for having nothing to play.
    WriteSoundFile(_dir / "bad/silent.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, {});
    struct Case {
        const char* asset;
        const char* name;
        const char* fault;
    };
    const Case cases[] = {
        {"bad/garbage", "garbage", "cannot decode"},
        {"bad/empty", "empty", "empty"},
        {"bad/silent", "silent", "no audio frames"},
        {"bad/missing", "missing", "could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        Log::Capture log;
        auto clip = AudioClip::FromAsset(c.asset);
        EXPECT_FALSE(clip->Load());
        EXPECT_EQ(clip->loadState(), LoadState::Failed);
        EXPECT_TRUE(clip->samples().empty());
        // The quoted clip name, the asset path and the fault must all stand in one log line.
        EXPECT_TRUE(log.Contains({"'" + std::string(c.name) + "'", c.asset, c.fault}))
            << (log.Lines().empty() ? "" : log.Lines().back().text);
    }
}

// A clip cut mid-stream decodes what is there and says that it plays short.
TEST_F(AudioClipTest, AClipCutShortIsLoggedWithItsName) {
    std::filesystem::create_directories(_dir / "cut");
    for (const Encoding& e : {Encoding{"cut/40.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100},
                              Encoding{"cut/41.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100}}) {
        SCOPED_TRACE(e.file);
        const auto path = _dir / e.file;
        WriteSoundFile(path, e.format, e.channels, e.rate, Ramp(44100, 1));
        // The WAV file has 88200 bytes of samples, two per frame, so half of it leaves roughly
        // 22050 frames, while its header still states the full length. Vorbis has no fixed size
        // per frame, hence the check only for fewer than 44100.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        const std::string asset = std::filesystem::path(e.file).replace_extension().string();
        Log::Capture log;
        auto clip = AudioClip::FromAsset(asset);
        EXPECT_TRUE(clip->Load());
        EXPECT_LT(clip->frames(), 44100);
        EXPECT_TRUE(log.Contains({asset, "plays short"}))
            << (log.Lines().empty() ? "no log line" : log.Lines().front().text);
    }
}

TEST_F(AudioClipTest, AFailedLoadCanBeRetriedOnceTheAssetIsThere) {
    Log::Capture log;
    // Making the clip does not need the file; its absence shows first when Load runs.
    auto clip = AudioClip::FromAsset("late");
    EXPECT_FALSE(clip->Load());
    std::filesystem::create_directories(_dir.Path());
    WriteSoundFile(_dir / "late.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, Ramp(10, 2));
    // Failed is not a final state: the same clip looks for its asset again and loads.
    EXPECT_TRUE(clip->Load());
    EXPECT_EQ(clip->frames(), 10);
}

TEST(AudioClipFromSamples, KeepsValidDataAndRefusesMalformedData) {
    Log::Capture log;
    // Loaded from the start, with no call to Load; 4 samples over 2 channels make 2 frames.
    auto clip = AudioClip::FromSamples("gen", 2, 44100, {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_TRUE(clip->isLoaded());
    EXPECT_EQ(clip->frames(), 2);
    EXPECT_TRUE(log.Lines().empty());

    // Three samples do not fill two stereo frames, and with zero channels no frame count exists at
    // all. Both still return a clip, in the Failed state, rather than null.
    EXPECT_EQ(AudioClip::FromSamples("odd", 2, 44100, {0.1f, 0.2f, 0.3f})->loadState(),
              LoadState::Failed);
    EXPECT_EQ(AudioClip::FromSamples("nochannels", 0, 44100, {0.1f})->loadState(),
              LoadState::Failed);
    EXPECT_TRUE(log.Contains({"'odd'", "whole number of frames"}));
    EXPECT_TRUE(log.Contains({"'nochannels'"}));

    // Kept as 16-bit values: rounded to the nearest step and clipped.
    auto pcm = AudioClip::FromSamples("pcm", 1, 44100, {0.5f, -1.0f, 2.0f, 1.0f / 32767.0f},
                                      AudioClip::Storage::Pcm16);
    ASSERT_TRUE(pcm->isLoaded());
    EXPECT_TRUE(pcm->samples().empty());
    // 0.5 times 32767 is 16383.5 and rounds to 16384; 2.0 is clipped to 32767. Full scale is 32767
    // on both sides, so -1.0 gives -32767 and not -32768.
    EXPECT_EQ(std::vector<std::int16_t>(pcm->samples16().begin(), pcm->samples16().end()),
              (std::vector<std::int16_t>{16384, -32767, 32767, 1}));
}

TEST(AudioClipFromSamples, AClipAtAnotherRateIsReported) {
    Log::Capture log;
    // The 44100 clip in the test above logs nothing; at 48000 the clip is still accepted, but a
    // line names it and its rate.
    auto clip = AudioClip::FromSamples("fast", 1, 48000, {0.0f, 0.5f});
    EXPECT_TRUE(clip->isLoaded()) << "it still plays, unresampled";
    EXPECT_TRUE(log.Contains({"'fast'", "48000", "without resampling"}));
}

}  // namespace
