/*
 * Checks the playback controls: which modes show them, which picture the play button carries in
 * each playback state, and how presses reach the rest of the program through static events. The
 * fixture assembles the component from bare objects and three sprites. Mode and state changes are
 * picked up once a first frame has made the component active, whereas the press tests run no frame
 * at all, so publishing doesn't depend on that step.
 */
#include "ui/PlayUI.h"

#include <gtest/gtest.h>

#include <vector>

#include "ads/AdManager.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "ui/ShellFixture.h"

namespace {

using playalong::Play;
using shelltest::GM;

class PlayUITest : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        controls = Object("PlayUI")->AddComponent<ui::PlayUI>();
        playButton = Object("Play");
        face = playButton->AddComponent<platform::Image>();
        face->sprite = sceneSprite;
        controls->_play = playButton;
        controls->traclkist = Object("Tracklist");
        controls->repeat = Object("Repeat");
        controls->playSprite = playSprite;
        controls->pauseSprite = pauseSprite;
    }

    // Each call makes a separate sprite. The tests compare pointers, so the three can be told
    // apart although they are all one pixel in size.
    static std::shared_ptr<platform::Sprite> MakeSprite() {
        return platform::Sprite::FromImage(platform::Bitmap(1, 1));
    }

    ui::PlayUI* controls = nullptr;
    platform::GameObject* playButton = nullptr;
    platform::Image* face = nullptr;
    std::shared_ptr<platform::Sprite> sceneSprite = MakeSprite();
    std::shared_ptr<platform::Sprite> playSprite = MakeSprite();
    std::shared_ptr<platform::Sprite> pauseSprite = MakeSprite();
};

TEST_F(PlayUITest, ControlsAreHiddenInChordsModeOnly) {
    // Starting from Melody makes the first case, Chords, a real change of mode.
    GM::mode.Set(GM::Mode::Melody);
    Frame();
    struct Case {
        GM::Mode mode;
        bool shown;
    };
    // Chords comes up twice, so hiding is checked again after the controls have been shown.
    for (const Case c :
         {Case{GM::Mode::Chords, false}, Case{GM::Mode::Melody, true}, Case{GM::Mode::Song, true},
          Case{GM::Mode::Chords, false}, Case{GM::Mode::Song2, true}}) {
        GM::mode.Set(c.mode);
        for (platform::GameObject* o : {controls->_play, controls->traclkist, controls->repeat}) {
            EXPECT_EQ(o->activeSelf(), c.shown) << o->name() << " " << static_cast<int>(c.mode);
        }
    }
}

TEST_F(PlayUITest, TheCurrentModeAppliesWhenFirstActive) {
    Frame();  // Chords
    EXPECT_FALSE(controls->repeat->activeSelf());
    EXPECT_FALSE(controls->_play->activeSelf());
}

TEST_F(PlayUITest, ThePlayButtonShowsPauseWhilePlaying) {
    GM::mode.Set(GM::Mode::Melody);
    Play::state.Set(Play::State::Idle);
    Frame();
    EXPECT_EQ(face->sprite, sceneSprite);  // until the first change
    Play::state.Set(Play::State::Play);
    EXPECT_EQ(face->sprite, pauseSprite);
    // Run2NN stands for a state other than Play that isn't Idle either: leaving Play for it must
    // bring the play picture back.
    Play::state.Set(Play::State::Run2NN);
    EXPECT_EQ(face->sprite, playSprite);
    Play::state.Set(Play::State::Play);
    EXPECT_EQ(face->sprite, pauseSprite);
    Play::state.Set(Play::State::Idle);
    EXPECT_EQ(face->sprite, playSprite);
}

// Play reaches its two subscribers in the order they subscribed, then Reset reaches its own, which
// gives 1, 2, 3. The early press is not replayed to later subscribers.
TEST_F(PlayUITest, PressesArePublishedOnceToEverySubscriberInOrder) {
    std::vector<int> heard;
    controls->Play();  // before anyone listens: lost
    auto first = ui::PlayUI::play.Subscribe([&] { heard.push_back(1); });
    auto second = ui::PlayUI::play.Subscribe([&] { heard.push_back(2); });
    auto resets = ui::PlayUI::reset.Subscribe([&] { heard.push_back(3); });
    controls->Play();
    controls->Reset();
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));
}

TEST_F(PlayUITest, AnInstrumentChangeCountsAPacingStepBeforeItIsPublished) {
    auto* ads = Object("Ads")->AddComponent<ads::AdManager>();
    // Counting doesn't need the manager to be enabled: the two changes still take it to 1 and 2.
    ads->SetEnabled(false);
    std::vector<int> countsHeard;
    // The count is read while the event is being delivered. If publishing came before counting,
    // the subscriber would hear 0 and 1.
    auto sub = ui::PlayUI::guitar.Subscribe([&] { countsHeard.push_back(ads->loadingsCount); });
    controls->GuitarChange();
    controls->GuitarChange();
    EXPECT_EQ(countsHeard, (std::vector<int>{1, 2}));
}

// No manager is created here, so the change has to skip the counting and still publish.
TEST_F(PlayUITest, AnInstrumentChangeWithoutAnAdManagerIsStillPublished) {
    int heard = 0;
    auto sub = ui::PlayUI::guitar.Subscribe([&] { ++heard; });
    controls->GuitarChange();
    EXPECT_EQ(heard, 1);
}

}  // namespace
