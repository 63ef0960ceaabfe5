/*
 * Converts WAV files built in memory to MP3 and checks the result by decoding it with libsndfile.
 * Convert does the work in the calling thread and returns an empty string, a fault text naming the
 * file, or "cancelled". WaveToMP3 wraps the same job in a stream that starts on subscription and
 * reports from another thread, so its tests collect the signals in an Outcome and wait for the
 * end. Most tests also list the folder afterwards, since a failed or cancelled conversion must
 * leave nothing behind.
 */
#include "recording/Wav2Mp3.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/TempDir.h"
#include "support/FileSizeLimit.h"
#include "support/Wait.h"

namespace {

using recording::Wav2Mp3;

// LAME pads the stream to whole frames of this many samples.
constexpr long MP3_FRAME = 1152;

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    // Writes the low byte first and drops whatever lies above the requested width: 48000 in two
    // bytes becomes 80 BB.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A PCM WAV file of a 440 Hz tone in noise (noise keeps an average-bit-rate
// encoder near its target), built by hand so the test does not lean on the
// writer tested elsewhere.
std::filesystem::path MakeWav(const testutil::TempDir& dir, const std::string& name, int rate,
                              int channels, long frames, int bits = 16) {
    std::string data;
    // The fixed seed makes the noise, and so the file, the same on every run.
    std::uint32_t noise = 1;
    for (long f = 0; f < frames; ++f) {
        // Unsigned arithmetic wraps round at 32 bits by definition, which the generator relies on.
        noise = noise * 1664525u + 1013904223u;
        // The upper 16 bits are scaled to the range from -0.5 to just under 0.5. Tone and noise
        // together then peak below 8000 + 4000 = 12000, well inside 16 bits.
        const double hiss = static_cast<double>(noise >> 16) / 65536.0 - 0.5;
        const auto v = static_cast<std::int16_t>(std::lround(
            8000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(f) / rate) + 8000.0 * hiss));
        // All channels carry the same value. With 8 bits only the low byte of it is kept, which is
        // enough for a file that is meant to be refused.
        for (int c = 0; c < channels; ++c) PutLe(data, static_cast<std::uint16_t>(v), bits / 8);
    }
    // Bytes per frame: 2 channels of 16 bits give 4.
    const auto blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
    std::string file = "RIFF";
    // The RIFF size counts everything after its own field: 36 header bytes and the data.
    PutLe(file, static_cast<std::uint32_t>(36 + data.size()), 4);
    file += "WAVEfmt ";
    PutLe(file, 16, 4);
    PutLe(file, 1, 2);
    PutLe(file, static_cast<std::uint32_t>(channels), 2);
    PutLe(file, static_cast<std::uint32_t>(rate), 4);
    PutLe(file, static_cast<std::uint32_t>(rate) * blockAlign, 4);
    PutLe(file, blockAlign, 2);
    PutLe(file, static_cast<std::uint32_t>(bits), 2);
    file += "data";
    PutLe(file, static_cast<std::uint32_t>(data.size()), 4);
    return dir.Write(name, file + data);
}

// The files in `dir` other than `keep`: what a conversion left behind.
std::vector<std::string> Leftovers(const std::filesystem::path& dir, const std::string& keep) {
    std::vector<std::string> names;
    // The order of a directory listing is unspecified, so callers compare the result with lists of
    // at most one name.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
    return names;
}

TEST(Wav2Mp3Test, DecodesToTheSameLengthChannelsAndRate) {
    struct Case {
        int rate;
        int channels;
        long frames;
    };
    // None of these lengths is a multiple of 1152, so the padding comes into play: 48077 frames
    // are 41 whole MP3 frames and 845 samples more.
    const Case cases[] = {{44100, 2, 3 * 44100}, {48000, 2, 48000 + 77}, {48000, 1, 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        testutil::TempDir dir;
        const auto wav = MakeWav(dir, "take.wav", c.rate, c.channels, c.frames);
        ASSERT_EQ(Wav2Mp3::Convert(wav, dir / "take.mp3", Wav2Mp3::PRESET_320), "");
        // Only the source is left beside the MP3, so the temporary file is gone as well.
        EXPECT_EQ(Leftovers(dir.Path(), "take.mp3"), std::vector<std::string>{"take.wav"});
        SF_INFO info{};
        SNDFILE* mp3 = sf_open((dir / "take.mp3").c_str(), SFM_READ, &info);
        // With no open handle to ask, sf_strerror(nullptr) gives the reason the last sf_open
        // failed.
        ASSERT_NE(mp3, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.samplerate, c.rate);
        // Decoded to the end: the frame count in the header is an estimate.
        std::vector<short> portion(4096 * static_cast<std::size_t>(c.channels));
        long decoded = 0;
        // sf_readf_short counts frames, not samples, so the buffer holds 4096 times the channel
        // count and the sum compares directly with the frames put in. It returns 0 at the end.
        for (sf_count_t n; (n = sf_readf_short(mp3, portion.data(), 4096)) > 0;) decoded += n;
        EXPECT_NEAR(static_cast<double>(decoded), static_cast<double>(c.frames), MP3_FRAME);
        // The 320 kbit/s average: far above LAME's default of 128.
        const double seconds = static_cast<double>(c.frames) / c.rate;
        // Bytes to kilobits per second: 120000 bytes over 3 seconds are 960 kilobits, or 320 a
        // second.
        const double kbits = static_cast<double>(std::filesystem::file_size(dir / "take.mp3")) *
                             8.0 / 1000.0 / seconds;
        // The bound is loose because an average rate may miss its target, yet a file at 128 would
        // still fail it.
        EXPECT_GT(kbits, 200.0);
        sf_close(mp3);
    }
}

TEST(Wav2Mp3Test, EmptyDataMakesAnMp3OfTheFlushAlone) {
    testutil::TempDir dir;
    // Zero frames leave a valid WAV of the 44 header bytes alone.
    const auto wav = MakeWav(dir, "take.wav", 48000, 2, 0);
    ASSERT_EQ(Wav2Mp3::Convert(wav, dir / "take.mp3", Wav2Mp3::PRESET_320), "");
    EXPECT_TRUE(std::filesystem::exists(dir / "take.mp3"));
}

TEST(Wav2Mp3Test, FaultsNameTheFileAndLeaveNoMp3) {
    testutil::TempDir dir;
    const auto good = MakeWav(dir, "good.wav", 48000, 2, 48000);
    const auto eightBit = MakeWav(dir, "eight.wav", 48000, 2, 100, 8);
    const auto text = dir.Write("text.wav", "not a wave file at all, only words");
    dir.Write("blocked", "");
    struct Case {
        std::filesystem::path wav;
        std::filesystem::path mp3;
        std::filesystem::path named;
    };
    // The third path is the one the fault must name: the source when it is missing or unreadable
    // as 16-bit WAV, the target when its folder is a regular file or does not exist.
    const Case cases[] = {
        {dir / "missing.wav", dir / "out" / "take.mp3", dir / "missing.wav"},
        {text, dir / "out" / "take.mp3", text},
        {eightBit, dir / "out" / "take.mp3", eightBit},
        {good, dir / "blocked" / "take.mp3", dir / "blocked" / "take.mp3"},
        {good, dir / "no-such-folder" / "take.mp3", dir / "no-such-folder" / "take.mp3"},
    };
    std::filesystem::create_directory(dir / "out");
    for (const Case& c : cases) {
        const std::string fault = Wav2Mp3::Convert(c.wav, c.mp3, Wav2Mp3::PRESET_320);
        EXPECT_NE(fault.find(c.named.string()), std::string::npos) << fault;
        EXPECT_FALSE(std::filesystem::exists(c.mp3)) << c.mp3;
    }
    // The check above looks for the MP3 by name; an empty folder also rules out a temporary file
    // under another name.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
    // A disk that fills while converting.
    {
        // The limit holds for this block, so the folder is inspected after it has been lifted.
        testutil::FileSizeLimit fullDisk(4096);
        const std::string fault = Wav2Mp3::Convert(good, dir / "out" / "take.mp3");
        EXPECT_NE(fault.find("take.mp3"), std::string::npos) << fault;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
}

TEST(Wav2Mp3Test, CancelledConversionLeavesTheOldMp3AsItWas) {
    testutil::TempDir dir;
    const auto wav = MakeWav(dir, "take.wav", 48000, 2, 48000);
    dir.Write("take.mp3", "the last recording");
    // Set before the call, so the conversion finds itself cancelled from the start and the result
    // does not depend on timing.
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(Wav2Mp3::Convert(wav, dir / "take.mp3", Wav2Mp3::PRESET_320, &cancel), "cancelled");
    std::ifstream old(dir / "take.mp3");
    std::string kept;
    std::getline(old, kept);
    // The old text survives because the new MP3 is built in a file of its own and takes the name
    // only on success.
    EXPECT_EQ(kept, "the last recording");
    EXPECT_EQ(Leftovers(dir.Path(), "take.mp3"), std::vector<std::string>{"take.wav"});
}

// What a subscription to the conversion stream delivered.
struct Outcome {
    // Guards the fields below, which the callbacks write on the converting thread while the test
    // waits on its own.
    std::mutex mutex;
    std::condition_variable done;
    int signals = 0;
    std::optional<std::string> error;
    bool completed = false;

    void Subscribe(const platform::Stream<platform::Signal>& stream) {
        _subscription = stream.Subscribe(
            [this](platform::Signal) {
                std::lock_guard lock(mutex);
                ++signals;
            },
            [this](std::exception_ptr e) {
                std::lock_guard lock(mutex);
                try {
                    // Rethrowing is how the message is got out of an exception_ptr.
                    std::rethrow_exception(e);
                } catch (const std::exception& x) {
                    error = x.what();
                }
                // An error ends the stream too, so Wait needs just this one flag for both endings.
                completed = true;
                done.notify_all();
            },
            [this] {
                std::lock_guard lock(mutex);
                completed = true;
                done.notify_all();
            });
    }
    bool Wait() {
        std::unique_lock lock(mutex);
        // The predicate covers an end that came before the wait began as well as spurious
        // wake-ups. The result is false only if the time limit passes first.
        return done.wait_for(lock, testutil::WAIT_LIMIT, [this] { return completed; });
    }

  private:
    // Declared last and so destroyed first, before the mutex and the fields its callbacks use.
    platform::Subscription _subscription;
};

TEST(Wav2Mp3Threaded, EachSubscriptionConvertsOnThePool) {
    testutil::TempDir dir;
    const auto wav = MakeWav(dir, "take.wav", 48000, 2, 4800);
    const auto stream = Wav2Mp3::WaveToMP3(wav, dir / "take.mp3", Wav2Mp3::PRESET_320);
    EXPECT_FALSE(std::filesystem::exists(dir / "take.mp3")) << "nothing runs before subscribing";
    for (int round = 0; round < 2; ++round) {
        // With the first round's MP3 removed, finding one again proves that the second
        // subscription ran a conversion of its own.
        std::filesystem::remove(dir / "take.mp3");
        Outcome outcome;
        outcome.Subscribe(stream);
        ASSERT_TRUE(outcome.Wait());
        EXPECT_EQ(outcome.signals, 1);
        // The streamed text is evaluated only when the expectation fails, so an empty optional is
        // not dereferenced.
        EXPECT_FALSE(outcome.error) << *outcome.error;
        EXPECT_TRUE(std::filesystem::exists(dir / "take.mp3"));
    }
    Outcome missing;
    // The stream is a temporary that is gone after this statement, so the subscription alone has
    // to carry the conversion to its end.
    missing.Subscribe(Wav2Mp3::WaveToMP3(dir / "missing.wav", dir / "other.mp3"));
    ASSERT_TRUE(missing.Wait());
    ASSERT_TRUE(missing.error);
    EXPECT_NE(missing.error->find("missing.wav"), std::string::npos) << *missing.error;
}

TEST(Wav2Mp3Threaded, CancelWhileConvertingLeavesNoMp3) {
    testutil::TempDir dir;
    // Long enough that the conversion is still running when cancelled.
    const auto wav = MakeWav(dir, "take.wav", 48000, 2, 48000 * 120);
    // Shared and atomic, as the test sets the flag while the conversion reads it on another
    // thread.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    Outcome outcome;
    outcome.Subscribe(Wav2Mp3::WaveToMP3(wav, dir / "take.mp3", Wav2Mp3::PRESET_320, cancel));
    // The conversion has begun once its temporary file holds MP3 bytes.
    ASSERT_TRUE(testutil::WaitUntil([&] {
        for (const auto& name : Leftovers(dir.Path(), "take.wav")) {
            std::error_code ec;
            // The file can vanish between the listing and this call. file_size then returns the
            // largest value of its type, which is also above 0, so the error code has to be
            // checked as well.
            if (std::filesystem::file_size(dir / name, ec) > 0 && !ec) return true;
        }
        return false;
    }));
    cancel->store(true);
    ASSERT_TRUE(outcome.Wait());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, "cancelled");
    // Neither the MP3 nor the half-written temporary file remains, just the source.
    EXPECT_EQ(Leftovers(dir.Path(), "take.wav"), std::vector<std::string>{});
}

}  // namespace
