// The recorder in a scene of its own: a mixer of the test's rendered by the
// test (the audio thread's part), frames of the main loop, the WAV writer's
// thread and the shared pool's conversion, hence the suite's name.
#include "recording/Recorder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "localization/LanguageController.h"
#include "platform/app/Application.h"
#include "platform/app/TempDir.h"
#include "platform/audio/AudioMixer.h"
#include "platform/backend/MainLoop.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "recording/Save2Wav.h"
#include "recording/Wav2Mp3.h"
#include "support/AllocationCounter.h"
#include "support/FileSizeLimit.h"
#include "support/Wait.h"
#include "ui/Toast.h"

namespace {

namespace fs = std::filesystem;
using recording::Recorder;
using recording::Save2Wav;
using State = Recorder::State;

constexpr int RATE = 48000;
constexpr int BLOCK = 512;
// One MP3 frame: what a decoder may add or drop at the ends.
constexpr double MP3_FRAME = 1152;

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::vector<std::uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A converter that holds the conversion until it is cancelled, then lets the
// real one see the cancel: what a conversion slower than any limit does.
struct HeldConversion {
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};

    Recorder::Converter Converter() {
        return [this](const fs::path& wav, const fs::path& mp3, int preset,
                      const std::atomic<bool>* cancel) {
            started.store(true);
            sawCancel.store(testutil::WaitUntil([cancel] { return cancel->load(); }));
            return recording::Wav2Mp3::Convert(wav, mp3, preset, cancel);
        };
    }
};

class RecorderThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetEngineRunState();
        Recorder::ResetRunState();
        platform::Application::SetDataDirOverride(_dir.Path() / "data");
        mixer.Start(RATE, BLOCK);
        mixer.SetFloat("Ui", UI_DB);
        // A quiet tone on the Guitar group: the recording holds something.
        mixer.SetGuitarRenderer([phase = 0.0f](float* buffer, int frames, int) mutable {
            for (int i = 0; i < frames; ++i, phase += 0.0577f)
                buffer[2 * i] = buffer[2 * i + 1] = 0.25f * std::sin(phase);
        });
    }
    void TearDown() override {
        platform::ResetEngineRunState();
        Recorder::ResetRunState();
        mixer.Stop();
        platform::Application::SetDataDirOverride({});
    }

    // The scene: the recorder on the test's mixer, and a toast.
    Recorder* Build(float recordLength = 30.0f, float convertTimeLimit = 60.0f) {
        platform::Scene& scene = platform::SceneManager::Current();
        platform::GameObject* toastObject = scene.CreateObject("Toast");
        toastObject->SetActive(false);
        toastObject->AddComponent<platform::RectTransform>();
        auto* toast = toastObject->AddComponent<ui::Toast>();
        toast->cg = toastObject->AddComponent<platform::CanvasGroup>();
        toastText = scene.CreateObject("Text", toastObject)->AddComponent<platform::Text>();
        toast->txt = toastText;
        toastObject->SetActive(true);

        platform::GameObject* object = scene.CreateObject("Recorder");
        object->SetActive(false);
        auto* recorder = object->AddComponent<Recorder>();
        recorder->mixer = &mixer;
        recorder->fileName = "take";
        recorder->recordLength = recordLength;
        recorder->convertTimeLimit = convertTimeLimit;
        object->SetActive(true);
        Frame();
        return recorder;
    }

    void Frame(float seconds = 1.0f / 60.0f) { loop.Frame(seconds); }
    void Render(int buffers) {
        for (int i = 0; i < buffers; ++i) mixer.Render(out.data(), BLOCK, 2);
    }
    // Frames until the state is `s` (or the wait's limit).
    bool FramesUntil(State s) {
        return testutil::WaitUntil([&] {
            Frame();
            return Recorder::state.Value() == s;
        });
    }
    std::string Toast() const {
        return toastText && toastText->gameObject().activeInHierarchy() ? toastText->text : "";
    }
    static fs::path Wav() { return Save2Wav::FilePath(); }
    static fs::path Mp3() { return Recorder::path(); }

    static constexpr float UI_DB = -6.0f;
    testutil::TempDir _dir;
    platform::AudioMixer mixer;
    platform::MainLoop loop;
    platform::Text* toastText = nullptr;
    std::vector<float> out = std::vector<float>(2 * 4096);
};

// At 48 kHz the capture ends on the first whole buffer that reaches the
// length; the WAV states that many frames and the MP3 decodes to them.
TEST_F(RecorderThreaded, ALengthLimitAt48kHzEndsOnTheFirstWholeBufferPastIt) {
    Build(0.5f);
    EXPECT_EQ(Wav().parent_path().filename(), "recordings");
    Recorder::RecButton();
    Render(60);  // 0.64 s
    EXPECT_EQ(Recorder::state.Value(), State::Rec) << "the frame moves the state, not the audio";
    ASSERT_TRUE(FramesUntil(State::ShareReady)) << Toast();
    // 0.5 s is 46.9 buffers: the 47th is the first whole one past it.
    constexpr std::uint32_t FRAMES = 47 * BLOCK;
    const std::vector<std::uint8_t> wav = Bytes(Wav());
    ASSERT_EQ(wav.size(), 44 + 4 * FRAMES);
    EXPECT_EQ(Le32(wav, 24), static_cast<std::uint32_t>(RATE));
    EXPECT_EQ(wav[22], 2);
    EXPECT_EQ(Le32(wav, 40), 4 * FRAMES);

    SF_INFO info{};
    SNDFILE* mp3 = sf_open(Mp3().c_str(), SFM_READ, &info);
    ASSERT_NE(mp3, nullptr) << sf_strerror(nullptr);
    std::vector<short> portion(2 * 4096);
    long decoded = 0;
    for (sf_count_t n; (n = sf_readf_short(mp3, portion.data(), 4096)) > 0;) decoded += n;
    sf_close(mp3);
    EXPECT_EQ(info.channels, 2);
    EXPECT_NEAR(static_cast<double>(decoded), FRAMES, MP3_FRAME);
    EXPECT_EQ(Toast(), "");
}

// Two presses give Convert, then ShareReady; a third starts anew, and the
// last take's files go. Pressed twice in one frame it is a recording of
// nothing, which still converts.
TEST_F(RecorderThreaded, PressesRecordConvertAndStartAgain) {
    Build();
    Recorder::RecButton();
    Render(20);
    Frame();
    Recorder::RecButton();
    EXPECT_EQ(Recorder::state.Value(), State::Convert);
    Recorder::RecButton();
    EXPECT_EQ(Recorder::state.Value(), State::Convert) << "a press while converting is ignored";
    ASSERT_TRUE(FramesUntil(State::ShareReady)) << Toast();
    EXPECT_TRUE(fs::exists(Mp3()));

    Recorder::RecButton();
    EXPECT_EQ(Recorder::state.Value(), State::Rec);
    EXPECT_FALSE(fs::exists(Mp3())) << "the last take's MP3 goes with the new take";
    EXPECT_EQ(fs::file_size(Wav()), 44u);
    Recorder::RecButton();
    ASSERT_TRUE(FramesUntil(State::ShareReady)) << Toast();
    EXPECT_EQ(fs::file_size(Wav()), 44u);
    EXPECT_TRUE(fs::exists(Mp3()));
}

TEST_F(RecorderThreaded, UiIsSilentWhileRecordingAndBackAfter) {
    Build();
    struct Step {
        void (*op)();
        float ui;
    };
    const Step steps[] = {
        {Recorder::RecButton, platform::AudioMixer::SILENT_DB},
        {Recorder::Cancel, UI_DB},
        {Recorder::RecButton, platform::AudioMixer::SILENT_DB},
        {Recorder::RecButton, UI_DB},  // Convert
        {Recorder::Clear, UI_DB},
    };
    for (const Step& step : steps) {
        step.op();
        float ui = 0;
        ASSERT_TRUE(mixer.GetFloat("Ui", &ui));
        EXPECT_EQ(ui, step.ui) << "in state " << static_cast<int>(Recorder::state.Value());
    }
}

// Cancelled while converting: Idle at once, no toast, and the conversion's
// late end leaves no MP3 and changes nothing.
TEST_F(RecorderThreaded, ACancelWhileConvertingLeavesNoMp3AndNoToast) {
    HeldConversion held;
    Recorder::SetConverter(held.Converter());
    Build();
    Recorder::RecButton();
    Render(40);
    Recorder::RecButton();
    ASSERT_TRUE(testutil::WaitUntil([&] { return held.started.load(); }));
    Recorder::Cancel();
    EXPECT_EQ(Recorder::state.Value(), State::Idle);
    ASSERT_TRUE(testutil::WaitUntil([&] { return held.sawCancel.load(); }));
    // A new take waits for the cancelled conversion to let go of the files.
    Recorder::RecButton();
    EXPECT_EQ(Recorder::state.Value(), State::Rec);
    Recorder::Cancel();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Recorder::state.Value(), State::Idle);
    EXPECT_EQ(Toast(), "");
    EXPECT_FALSE(fs::exists(Mp3()));
    EXPECT_FALSE(fs::exists(Wav())) << "a capture cancelled while recording is no recording";
}

// Every way a take fails ends in Idle with the toast and leaves no file that
// could pass for a recording, and the recorder takes the next one.
TEST_F(RecorderThreaded, FailuresEndInIdleWithTheToastAndNoFile) {
    const std::string message = localization::LanguageController::GetString(
        localization::LanguageController::conversion_error);
    // Slower than the limit: the time-out (frame clock) cancels the conversion.
    {
        HeldConversion held;
        Recorder::SetConverter(held.Converter());
        Build(30.0f, 1.0f);
        Recorder::RecButton();
        Render(40);
        Recorder::RecButton();
        ASSERT_TRUE(testutil::WaitUntil([&] { return held.started.load(); }));
        for (int i = 0; i < 50; ++i) Frame();
        EXPECT_EQ(Recorder::state.Value(), State::Convert) << "before the limit";
        ASSERT_TRUE(FramesUntil(State::Idle));
        EXPECT_EQ(Toast(), message);
        ASSERT_TRUE(testutil::WaitUntil([&] { return held.sawCancel.load(); }));
        EXPECT_FALSE(fs::exists(Mp3()));
        Recorder::SetConverter({});
    }
    // The disk fills while recording.
    {
        Recorder::RecButton();
        {
            testutil::FileSizeLimit fullDisk(8192);
            Render(40);
            Recorder::RecButton();
            ASSERT_TRUE(FramesUntil(State::Idle));
        }
        EXPECT_EQ(Toast(), message);
        EXPECT_FALSE(fs::exists(Wav()));
        EXPECT_FALSE(fs::exists(Mp3()));
    }
    // The recordings folder cannot be made: no recording starts.
    {
        Recorder::Clear();
        fs::remove_all(Wav().parent_path());
        std::ofstream(Wav().parent_path()) << "a file in the folder's place";
        toastText->text.clear();
        Recorder::RecButton();
        EXPECT_EQ(Recorder::state.Value(), State::Idle);
        Frame();
        EXPECT_EQ(Toast(), message);
        fs::remove(Wav().parent_path());
    }
    // And the next take works.
    Recorder::RecButton();
    Render(10);
    Recorder::RecButton();
    ASSERT_TRUE(FramesUntil(State::ShareReady)) << Toast();
}

// The audio callback with a recording running: the capture only copies.
TEST_F(RecorderThreaded, TheAudioCallbackAllocatesNothingWhileRecording) {
    Build();
    Recorder::RecButton();
    Render(8);  // warm-up
    long allocations = 0;
    for (int frames : {256, 512, 1000, 4096}) {
        testutil::AllocationCounter counter;
        mixer.Render(out.data(), frames, 2);
        allocations += counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    Recorder::RecButton();
    ASSERT_TRUE(FramesUntil(State::ShareReady)) << Toast();
    EXPECT_EQ(fs::file_size(Wav()), 44 + 4u * (8 * BLOCK + 256 + 512 + 1000 + 4096));
}

// With the audio thread rendering all along, every take's header states
// exactly the samples its file holds, however the presses fall between
// buffers.
TEST_F(RecorderThreaded, TakesWhileTheAudioThreadRunsStateWhatTheyHold) {
    Build();
    // The device's pace, a few times faster than real time.
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> buffer(2 * BLOCK);
        while (!stop.load()) {
            mixer.Render(buffer.data(), BLOCK, 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    struct Join {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Join() {
            stop.store(true);
            thread.join();
        }
    } join{stop, audio};
    for (int take = 0; take < 3; ++take) {
        SCOPED_TRACE(take);
        Recorder::RecButton();
        ASSERT_EQ(Recorder::state.Value(), State::Rec);
        // Some of the take has reached the file.
        ASSERT_TRUE(testutil::WaitUntil([] { return fs::file_size(Wav()) > 44 + 4 * BLOCK; }));
        Recorder::RecButton();
        ASSERT_TRUE(FramesUntil(State::ShareReady)) << Toast();
        const std::vector<std::uint8_t> wav = Bytes(Wav());
        EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
        EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
        EXPECT_EQ(Le32(wav, 40) % (4 * BLOCK), 0u) << "whole buffers only";
    }
}

}  // namespace
