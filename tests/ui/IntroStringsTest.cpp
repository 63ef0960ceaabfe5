#include "ui/IntroStrings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "ui/ShellFixture.h"

namespace {

using platform::RectTransform;

class IntroStringsTest : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        start = Group("Start");
        for (int i = 0; i < ui::IntroStrings::STRINGS; ++i) {
            a[i] = Group("String" + std::to_string(i), &start->gameObject())
                       ->gameObject()
                       .GetComponent<RectTransform>();
            a[i]->SetAnchoredPosition({0.0f, -20.0f * static_cast<float>(i)});
            b[i] = Group("Head" + std::to_string(i), &start->gameObject())
                       ->gameObject()
                       .GetComponent<RectTransform>();
            rest[i] = a[i]->AnchoredPosition();
        }
    }

    // The intro on an object of its own (so that leaving the start screen
    // does not disable it), with a second of sound.
    ui::IntroStrings* Intro(float delayMs, float fade = 0.5f) {
        platform::GameObject* object = Object("Intro");
        object->SetActive(false);
        sound = object->AddComponent<platform::AudioSource>();
        sound->SetClip(platform::AudioClip::FromSamples("intro", 1, 44100,
                                                        std::vector<float>(44100 * 8, 0.1f)));
        auto* intro = object->AddComponent<ui::IntroStrings>();
        intro->startCanvasGroup = start;
        intro->strings = a;
        intro->strings2 = b;
        intro->delay = delayMs;
        intro->fade = fade;
        object->SetActive(true);
        return intro;
    }

    // The strings of both sets off their places, as indices; the two sets
    // must agree.
    std::set<int> Displaced() {
        std::set<int> off, off2;
        for (int i = 0; i < ui::IntroStrings::STRINGS; ++i) {
            if (a[i]->AnchoredPosition() != rest[i]) off.insert(i);
            if (b[i]->AnchoredPosition() != platform::Vec2{}) off2.insert(i);
        }
        EXPECT_EQ(off, off2);
        return off;
    }
    // Runs to `seconds` after the intro was made, and gathers the strings that
    // were off their places in any frame of the last 0.1 s.
    std::set<int> MovingAt(float seconds) {
        std::set<int> moving;
        while (elapsed < seconds) {
            Frame();
            elapsed += 1.0f / 60.0f;
            if (elapsed > seconds - 0.1f) {
                for (int i : Displaced()) moving.insert(i);
            }
        }
        return moving;
    }

    platform::CanvasGroup* start = nullptr;
    std::array<RectTransform*, ui::IntroStrings::STRINGS> a{}, b{};
    std::array<platform::Vec2, ui::IntroStrings::STRINGS> rest{};
    platform::AudioSource* sound = nullptr;
    float elapsed = 0.0f;
};

// The pattern: a four-string run twice, then all six; every string ends
// where it began, though the shakes of strings 0 to 3 overlap the last ones.
TEST_F(IntroStringsTest, TheStringsVibrateInThePatternAndComeBackToRest) {
    Intro(0.0f);
    EXPECT_EQ(MovingAt(0.1f), (std::set<int>{3}));
    EXPECT_EQ(MovingAt(0.4f), (std::set<int>{2, 3}));
    EXPECT_EQ(MovingAt(2.95f), (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(MovingAt(3.1f), (std::set<int>{0, 1, 2, 3, 4, 5}));
    MovingAt(5.2f);
    EXPECT_TRUE(Displaced().empty());
}

TEST_F(IntroStringsTest, TheSoundStartsAfterTheDelayEvenWithTheComponentDisabled) {
    ui::IntroStrings* intro = Intro(200.0f);
    MovingAt(0.1f);
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_TRUE(Displaced().empty());
    intro->SetEnabled(false);
    MovingAt(0.3f);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(MovingAt(4.0f).empty());  // no vibration was left to begin
}

TEST_F(IntroStringsTest, DisablingLeavesOnlyTheVibrationsBegun) {
    ui::IntroStrings* intro = Intro(0.0f);
    MovingAt(1.0f);
    intro->SetEnabled(false);
    EXPECT_EQ(MovingAt(2.2f), (std::set<int>{0, 1, 2}));  // 3 began at 0 and has ended
    EXPECT_TRUE(MovingAt(3.5f).empty());
}

// The first time the start screen goes the sound fades and stops; a sound
// not yet begun then never begins (it would play over the next screen).
TEST_F(IntroStringsTest, LeavingTheStartScreenFadesTheSoundOnce) {
    for (float delayMs : {0.0f, 600.0f}) {
        scenes::ResetRunState();
        SetUp();
        elapsed = 0.0f;
        Intro(delayMs, 0.5f);
        MovingAt(0.2f);
        start->gameObject().SetActive(false);
        MovingAt(0.45f);
        if (delayMs == 0.0f) {
            EXPECT_TRUE(sound->isPlaying());
            EXPECT_GT(sound->volume(), 0.0f);
            EXPECT_LT(sound->volume(), 1.0f);
        }
        MovingAt(1.0f);
        EXPECT_FALSE(sound->isPlaying()) << delayMs;
        EXPECT_FLOAT_EQ(sound->volume(), 1.0f);
        sound->Play();
        start->gameObject().SetActive(true);
        start->gameObject().SetActive(false);
        MovingAt(1.5f);
        EXPECT_TRUE(sound->isPlaying()) << "faded a second time, delay " << delayMs;
    }
}

}  // namespace
