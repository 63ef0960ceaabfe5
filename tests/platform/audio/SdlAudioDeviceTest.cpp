// The SDL output: a device that opens drives the mixer from SDL's audio
// thread; one that cannot open leaves the game running silently, said once.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/app/Log.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SdlAudioDevice.h"
#include "support/Wait.h"

namespace {

using platform::AudioMixer;
using platform::SdlAudioDevice;

// Sets SDL's audio driver for one test and puts the old value back.
class DriverScope {
  public:
    explicit DriverScope(const char* driver) {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        _had = old != nullptr;
        if (_had) _old = old;
        ::setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~DriverScope() {
        if (_had) {
            ::setenv("SDL_AUDIODRIVER", _old.c_str(), 1);
        } else {
            ::unsetenv("SDL_AUDIODRIVER");
        }
    }

  private:
    bool _had = false;
    std::string _old;
};

TEST(SdlAudioDeviceThreaded, AnOpenDeviceRendersTheMixerInTheRequestedFormat) {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "SDL audio is already in use";
    DriverScope driver("dummy");
    AudioMixer mixer;
    std::atomic<int> blocks{0};
    std::atomic<int> channels{0};
    mixer.AddTap([&](const float*, int, int c) {
        channels.store(c);
        blocks.fetch_add(1);
    });
    SdlAudioDevice device(&mixer);
    ASSERT_TRUE(device.Start());
    EXPECT_TRUE(device.IsRunning());
    EXPECT_TRUE(mixer.IsRunning());
    EXPECT_EQ(device.SampleRate(), 44100);
    EXPECT_EQ(device.BufferFrames(), 256);
    EXPECT_EQ(mixer.OutputSampleRate(), 44100);
    testutil::WaitUntil([&] { return blocks.load() >= 3; });
    device.Stop();
    EXPECT_GE(blocks.load(), 3) << "SDL's thread called the mixer";
    EXPECT_EQ(channels.load(), 2);
    EXPECT_FALSE(mixer.IsRunning());
    EXPECT_EQ(mixer.MissCount(), 0u);
    // Stop has joined SDL's thread: any render from here on is a fault, and
    // the pause gives one the time to show.
    const int after = blocks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(blocks.load(), after) << "no render after Stop";
}

TEST(SdlAudioDevice, WithoutADeviceTheGameRunsSilentlyAndSaysSoOnce) {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "SDL audio is already in use";
    DriverScope driver("no-such-driver");
    platform::Log::Capture log;
    AudioMixer mixer;
    SdlAudioDevice device(&mixer);
    EXPECT_FALSE(device.Start());
    EXPECT_FALSE(device.Start());
    EXPECT_FALSE(device.IsRunning());
    EXPECT_FALSE(mixer.IsRunning());
    int lines = 0;
    for (const auto& line : log.Lines()) {
        lines += line.text.find("no audio device: running silently") == 0 ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the subsystem it opened is closed again";
}

}  // namespace
