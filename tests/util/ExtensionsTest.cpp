/*
 * Checks the lookup of a direct child by name and the fading out of an audio source. The fade
 * tests start a source at volume 0.8, advance the main loop frame by frame and look at the volume
 * and playing state in mid-fade and after its end.
 */
#include "util/Extensions.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/MainLoop.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace {

using platform::GameObject;
using util::Extensions;

class ExtensionsTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::ResetEngineRunState(); }
    void TearDown() override { platform::ResetEngineRunState(); }

    static GameObject* Object(const char* name, GameObject* parent = nullptr) {
        return platform::SceneManager::Current().CreateObject(name, parent);
    }

    platform::AudioSource* PlayingSource() {
        auto* source = Object("Source")->AddComponent<platform::AudioSource>();
        // One second of sound outlasts the frames run by either fade test, so a source found
        // stopped was stopped by the fade and not by the end of its clip.
        source->SetClip(
            platform::AudioClip::FromSamples("tone", 1, 44100, std::vector<float>(44100, 0.1f)));
        source->SetVolume(0.8f);
        source->Play();
        return source;
    }

    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 0.15 s gives 9 frames and 0.2 s gives 12.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) loop.Frame(1.0f / 60.0f);
    }

    platform::MainLoop loop;
};

TEST_F(ExtensionsTest, ChildFindsTheFirstDirectChildByExactName) {
    GameObject* root = Object("Root");
    GameObject* a = Object("Item", root);
    Object("Item", root);
    Object("Deep", Object("Other", root));
    // The trailing space makes this a different name, so looking up \"item\" finds neither this
    // child nor the capitalised ones.
    Object("item ", root);
    EXPECT_EQ(Extensions::Child(root, "Item"), a);
    EXPECT_EQ(Extensions::Child(root, "Deep"), nullptr);  // grandchildren are not searched
    EXPECT_EQ(Extensions::Child(root, "item"), nullptr);
    EXPECT_EQ(Extensions::Child(nullptr, "Item"), nullptr);
}

TEST_F(ExtensionsTest, FadeWithoutAnActionStopsTheSourceAtFullVolume) {
    platform::AudioSource* source = PlayingSource();
    ASSERT_TRUE(source->isPlaying());
    Extensions::Fade(*source);
    Run(0.15f);
    EXPECT_LT(source->volume(), 0.8f);
    EXPECT_GT(source->volume(), 0.0f);
    EXPECT_TRUE(source->isPlaying());
    Run(0.2f);
    EXPECT_FALSE(source->isPlaying());
    // The volume ends at 1, not at the 0.8 the source had before the fade.
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
}

TEST_F(ExtensionsTest, FadeWithAnActionCallsItInsteadOfStopping) {
    platform::AudioSource* source = PlayingSource();
    float volumeSeen = -1.0f;
    int calls = 0;
    Extensions::Fade(
        *source,
        [&] {
            ++calls;
            volumeSeen = source->volume();
        },
        0.5f);
    // 0.4 s lies short of the 0.5 s fade and the further 0.2 s goes past it, so the single call
    // falls in the second run.
    Run(0.4f);
    EXPECT_EQ(calls, 0);
    Run(0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(volumeSeen, 0.0f);  // the action runs before the volume is restored
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
}

}  // namespace
