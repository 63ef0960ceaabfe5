// A mixer of its own, a started headless device pulling from it, and a
// fresh scene for the sources of one test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/rx/MainThread.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace audiotest {

// A stereo clip whose every sample differs: left rises, right falls.
inline std::shared_ptr<platform::AudioClip> RampClip(const std::string& name, int frames) {
    // With 3 frames the left channel is 1/4, 2/4, 3/4 and the right -1/9, -2/9, -3/9. No sample is
    // 0 or reaches full scale, so a sample from the clip cannot be mistaken for silence.
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f) {
        samples.push_back(static_cast<float>(f + 1) / static_cast<float>(frames + 1));
        samples.push_back(-static_cast<float>(f + 1) / static_cast<float>(2 * frames + 3));
    }
    return platform::AudioClip::FromSamples(name, 2, 44100, std::move(samples));
}

inline std::shared_ptr<platform::AudioClip> ConstantClip(const std::string& name, int frames,
                                                         float value) {
    // Two samples per frame, since the clip is stereo; both channels hold the same value.
    return platform::AudioClip::FromSamples(
        name, 2, 44100, std::vector<float>(static_cast<std::size_t>(frames) * 2, value));
}

class AudioFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SceneManager::ResetRunState();
        platform::MainThread::ResetRunState();
        ASSERT_TRUE(device.Start());
    }
    void TearDown() override {
        // The sources were given the address of this fixture's mixer, so the scene is reset while
        // the mixer still exists.
        platform::SceneManager::ResetRunState();
        device.Stop();
    }

    // The scene's object holds the source, so the caller must not delete it. Without a clip the
    // source is given a null one.
    platform::AudioSource* MakeSource(platform::AudioGroup group,
                                      std::shared_ptr<platform::AudioClip> clip = nullptr) {
        auto* object =
            platform::SceneManager::Current().CreateObject("source" + std::to_string(++_made));
        auto* source = object->AddComponent<platform::AudioSource>(&mixer);
        source->SetOutputGroup(group);
        source->SetClip(std::move(clip));
        return source;
    }

    // Pulls `frames` and appends them to `into`.
    void PullInto(std::vector<float>& into, int frames) {
        // The span does not own its samples, so they are copied here, before another pull.
        const std::span<const float> got = device.Pull(frames);
        into.insert(into.end(), got.begin(), got.end());
    }

    platform::AudioMixer mixer;
    // Declared after the mixer whose address it takes, and therefore destroyed before it.
    platform::HeadlessAudioDevice device{&mixer};

  private:
    // Numbers the objects source1, source2 and so on, starting afresh with each test's fixture.
    int _made = 0;
};

}  // namespace audiotest
