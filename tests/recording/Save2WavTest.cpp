/*
 * Records short takes through the WAV writer's static calls and reads the finished file back byte
 * by byte. A take runs from CreateFile through any number of ConvertAndWrite calls to WriteHeader,
 * which completes the file. CreateFile and WriteHeader return an empty string on success and a
 * fault text otherwise, while ConvertAndWrite returns whether the samples were taken. The writer's
 * state is static, so tests put the file name and data directory into a temporary folder first and
 * reset them afterwards.
 */
#include "recording/Save2Wav.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/TempDir.h"
#include "support/AllocationCounter.h"
#include "support/FileSizeLimit.h"

namespace {

using recording::Save2Wav;

std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream-buffer iterators skip no whitespace, so each byte of the file arrives as stored.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::int16_t SampleAt(const std::vector<std::uint8_t>& file, std::size_t i) {
    // The index counts single samples, not frames: in a stereo file, frame f has its left sample
    // at 2 * f and its right one at 2 * f + 1.
    const std::size_t at = Save2Wav::HEADER_SIZE + 2 * i;
    // The low byte comes first. Bytes 01 80 give 0x8001, 32769 as an int, and the cast turns that
    // into -32767.
    return static_cast<std::int16_t>(file[at] | (file[at + 1] << 8));
}

class Save2WavTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::Application::SetDataDirOverride(_dir.Path() / "data");
        Save2Wav::SetFileName("take");
    }
    void TearDown() override {
        // Reset deletes the recorded file, so it comes before the data directory is switched away
        // from the temporary folder.
        Save2Wav::Reset();
        platform::Application::SetDataDirOverride({});
        Save2Wav::SetFileName("take");
    }

    testutil::TempDir _dir;
};

TEST_F(Save2WavTest, HeaderOfThreeStereoFramesByteByByte) {
    ASSERT_EQ(Save2Wav::CreateFile(), "");
    const std::array<float, 6> samples{0.0f, 0.0f, 0.25f, -0.25f, 1.0f, -1.0f};
    ASSERT_TRUE(Save2Wav::ConvertAndWrite(samples));
    ASSERT_EQ(Save2Wav::WriteHeader(48000, 2, 3), "");
    const std::vector<std::uint8_t> file = Bytes(Save2Wav::FilePath());
    // Three frames of two 16-bit samples are 12 data bytes, so the RIFF size is 36 + 12 = 48.
    // Numbers are stored low byte first: 48000 is 0xBB80, hence 80 BB, and 48000 * 4 = 192000 is
    // 0x2EE00, hence 00 EE 02 00.
    const std::vector<std::uint8_t> header{
        'R',  'I',  'F', 'F', 48,  0,   0,   0,   'W', 'A', 'V',  'E',  'f', 'm',
        't',  ' ',  16,  0,   0,   0,   1,   0,   2,   0,   0x80, 0xBB, 0,   0,  // 48000
        0x00, 0xEE, 2,   0,  // 192000 bytes a second
        4,    0,    16,  0,   'd', 'a', 't', 'a', 12,  0,   0,    0};
    ASSERT_EQ(file.size(), 56u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 44), header);
    EXPECT_EQ(SampleAt(file, 4), 32767);
    // Both signs scale by 32767, so full negative scale is -32767 and not -32768.
    EXPECT_EQ(SampleAt(file, 5), -32767);
}

TEST_F(Save2WavTest, FileClosedWithoutSamplesIsAHeaderAlone) {
    ASSERT_EQ(Save2Wav::CreateFile(), "");
    // CreateFile already leaves room for the header, so samples go in behind it and WriteHeader
    // can fill it in at the end.
    EXPECT_EQ(std::filesystem::file_size(Save2Wav::FilePath()), 44u);
    ASSERT_EQ(Save2Wav::WriteHeader(44100, 2, 0), "");
    const std::vector<std::uint8_t> file = Bytes(Save2Wav::FilePath());
    ASSERT_EQ(file.size(), 44u);
    // The RIFF size leaves out the first 8 bytes: 44 - 8 = 36.
    EXPECT_EQ(file[4], 36);
    EXPECT_EQ(file[40] | file[41] | file[42] | file[43], 0);
}

TEST_F(Save2WavTest, SamplesAreClippedScaledAndRounded) {
    struct Case {
        float in;
        // The expected values follow from scaling by 32767 and rounding: 0.5 gives 16383.5 and so
        // 16384, -0.00001 gives about -0.33 and so 0. NaN has no sign to clip to and is expected
        // as silence.
        std::int16_t out;
    };
    // Out-of-range values stay at full scale of their own sign: a clipping
    // mix must not wrap round into a click of the other sign.
    const Case cases[] = {{1.0f, 32767},  {-1.0f, -32767},   {0.5f, 16384},
                          {-0.00001f, 0}, {1.5f, 32767},     {-1.5f, -32767},
                          {NAN, 0},       {INFINITY, 32767}, {-INFINITY, -32767}};
    std::vector<float> in;
    for (const Case& c : cases) in.push_back(c.in);
    ASSERT_EQ(Save2Wav::CreateFile(), "");
    ASSERT_TRUE(Save2Wav::ConvertAndWrite(in));
    ASSERT_EQ(Save2Wav::WriteHeader(48000, 1, static_cast<int>(in.size())), "");
    const std::vector<std::uint8_t> file = Bytes(Save2Wav::FilePath());
    ASSERT_EQ(file.size(), 44 + 2 * in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(SampleAt(file, i), cases[i].out) << "sample " << cases[i].in;
}

TEST_F(Save2WavTest, BufferLargerThanOneStepIsWrittenWhole) {
    // The 5 extra samples leave a short last step after the full ones.
    std::vector<float> ramp(3 * Save2Wav::KB_8 + 5);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i % 1000) / 1000.0f;
    ASSERT_EQ(Save2Wav::CreateFile(), "");
    ASSERT_TRUE(Save2Wav::ConvertAndWrite(ramp));
    // A second append must carry on where the first ended, which the modulo in the loop below
    // relies on.
    ASSERT_TRUE(Save2Wav::ConvertAndWrite(ramp));
    ASSERT_EQ(Save2Wav::WriteHeader(48000, 1, static_cast<int>(2 * ramp.size())), "");
    const std::vector<std::uint8_t> file = Bytes(Save2Wav::FilePath());
    // Two appends of two bytes a sample make the factor 4.
    ASSERT_EQ(file.size(), 44 + 4 * ramp.size());
    for (std::size_t i = 0; i < 2 * ramp.size(); i += 997)
        ASSERT_EQ(SampleAt(file, i), std::lround(ramp[i % ramp.size()] * 32767.0f)) << i;
}

TEST_F(Save2WavTest, AppendingAllocatesNothing) {
    ASSERT_EQ(Save2Wav::CreateFile(), "");
    // The buffer is allocated before the counter starts, and the count is read out before the
    // expectations run, so neither adds to it.
    std::vector<float> buffer(1024, 0.25f);
    bool taken = true;
    long allocations = 0;
    {
        testutil::AllocationCounter counter;
        // The call stands left of the &&, so every buffer is still written after one has been
        // refused.
        for (int i = 0; i < 8; ++i) taken = Save2Wav::ConvertAndWrite(buffer) && taken;
        allocations = counter.Count();
    }
    EXPECT_TRUE(taken);
    EXPECT_EQ(allocations, 0);
}

TEST_F(Save2WavTest, NothingIsTakenOutsideARecording) {
    const std::array<float, 2> frame{0.5f, 0.5f};
    EXPECT_FALSE(Save2Wav::ConvertAndWrite(frame));
    ASSERT_EQ(Save2Wav::CreateFile(), "");
    ASSERT_EQ(Save2Wav::WriteHeader(48000, 2, 0), "");
    EXPECT_FALSE(Save2Wav::ConvertAndWrite(frame));
    EXPECT_EQ(std::filesystem::file_size(Save2Wav::FilePath()), 44u);
    // WriteHeader has already ended the take, so a second call succeeds and leaves the file alone.
    EXPECT_EQ(Save2Wav::WriteHeader(48000, 2, 0), "") << "no file open: nothing to do";
    Save2Wav::Reset();
    EXPECT_FALSE(std::filesystem::exists(Save2Wav::FilePath()));
}

TEST_F(Save2WavTest, FaultsLeaveNoFileAndNameIt) {
    // A disk that fills while recording.
    {
        ASSERT_EQ(Save2Wav::CreateFile(), "");
        const std::vector<float> second(96000, 0.1f);
        testutil::FileSizeLimit fullDisk(4096);
        // The 96000 samples need 192000 bytes, far over the limit of 4096, yet the call succeeds:
        // it only hands the samples over. The failed write is reported by WriteHeader.
        ASSERT_TRUE(Save2Wav::ConvertAndWrite(second));
        const std::string fault = Save2Wav::WriteHeader(48000, 2, 48000);
        EXPECT_NE(fault.find(Save2Wav::FilePath().string()), std::string::npos) << fault;
        EXPECT_FALSE(std::filesystem::exists(Save2Wav::FilePath()));
    }
    // More than the hand-over holds: samples lost, so no recording.
    {
        ASSERT_EQ(Save2Wav::CreateFile(), "");
        const std::vector<float> tooMuch(Save2Wav::RING_SAMPLES + 2, 0.1f);
        EXPECT_FALSE(Save2Wav::ConvertAndWrite(tooMuch));
        // The refused buffer spoils the whole take: WriteHeader reports a fault even for zero
        // frames, and the file is removed.
        EXPECT_NE(Save2Wav::WriteHeader(48000, 2, 0), "");
        EXPECT_FALSE(std::filesystem::exists(Save2Wav::FilePath()));
    }
    // A recordings folder that cannot be made (a file stands in its place).
    {
        _dir.Write("blocked", "");
        // A regular file cannot hold a folder, so the path below it cannot be created whatever
        // rights the test runs with.
        platform::Application::SetDataDirOverride(_dir.Path() / "blocked" / "data");
        Save2Wav::SetFileName("take");
        const std::string fault = Save2Wav::CreateFile();
        EXPECT_NE(fault.find(Save2Wav::FilePath().string()), std::string::npos) << fault;
        // A failed CreateFile leaves no take open, so ending it is no fault and samples are
        // refused.
        EXPECT_EQ(Save2Wav::WriteHeader(48000, 2, 0), "");
        const std::array<float, 2> frame{0.5f, 0.5f};
        EXPECT_FALSE(Save2Wav::ConvertAndWrite(frame));
    }
}

TEST_F(Save2WavTest, ARunThatEndsWhileRecordingExitsCleanly) {
    // This style starts the test program afresh for the child instead of only forking, which
    // matters once other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the destructors of static objects while the take is still open. An abort on
    // the way would end the child with another status than 0.
    EXPECT_EXIT(
        {
            Save2Wav::CreateFile();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Save2WavThreaded, BuffersFromAnotherThreadLandInOrder) {
    // This test is outside the fixture, so it sets the directory and name itself and undoes them
    // at its end.
    testutil::TempDir dir;
    platform::Application::SetDataDirOverride(dir.Path());
    Save2Wav::SetFileName("threaded");
    ASSERT_EQ(Save2Wav::CreateFile(), "");
    // Less than the ring holds, so none is refused even if the writer is held up.
    constexpr int BUFFERS = 200;
    // 200 buffers of 512 stereo frames make 204800 samples in all.
    constexpr std::size_t FRAMES = 512;
    bool allTaken = true;
    // The audio thread's part: one buffer after another, each of its own value.
    std::thread audio([&] {
        std::vector<float> buffer(2 * FRAMES);
        for (int b = 0; b < BUFFERS; ++b) {
            // Dividing by 32767 cancels the writer's scaling, so buffer 5 is stored as samples of
            // value 5 and each sample names its buffer.
            std::fill(buffer.begin(), buffer.end(), static_cast<float>(b) / 32767.0f);
            allTaken = Save2Wav::ConvertAndWrite(buffer) && allTaken;
            std::this_thread::yield();
        }
    });
    // After the join the thread's writes to allTaken are visible here, so a plain bool is enough,
    // and the last buffer is in before WriteHeader ends the take.
    audio.join();
    ASSERT_TRUE(allTaken);
    ASSERT_EQ(Save2Wav::WriteHeader(48000, 2, BUFFERS * FRAMES), "");
    const std::vector<std::uint8_t> file = Bytes(Save2Wav::FilePath());
    ASSERT_EQ(file.size(), 44 + 4 * BUFFERS * FRAMES);
    for (int b = 0; b < BUFFERS; ++b) {
        // The first and last sample of each buffer are checked, 1024 and 2047 for buffer 1, so a
        // lost, repeated or swapped buffer shows up.
        ASSERT_EQ(SampleAt(file, 2 * FRAMES * b), b);
        ASSERT_EQ(SampleAt(file, 2 * FRAMES * (b + 1) - 1), b);
    }
    Save2Wav::Reset();
    platform::Application::SetDataDirOverride({});
}

}  // namespace
