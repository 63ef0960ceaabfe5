/*
 * Checks buttons that form groups in which one selection replaces another, and the animations that
 * go with it. A click and the static Select lead to the same path: the group's previous button is
 * unselected, the new one is selected, and the static map of selections is updated. The first
 * suite records these calls in a log instead of animating; the later ones run frames and compare
 * rotation, position, colour and alpha with their end values.
 */
#include "ui/TweenGroupButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Sprite.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "ui/GuitarTweenGroupButtonButton.h"
#include "ui/ModeTweenButton.h"
#include "ui/ShellFixture.h"
#include "ui/SongTweenGroupButton.h"

namespace {

using ui::TweenGroupButton;
using GroupId = TweenGroupButton::GroupId;

// Records its animations in a shared log.
class LoggingButton : public TweenGroupButton {
  public:
    LoggingButton(std::string name, GroupId group, std::vector<std::string>* log)
        : _name(std::move(name)), _log(log) {
        // The group is set in the constructor, so the button is already in its group when
        // AddComponent returns.
        groupId = group;
    }
    using TweenGroupButton::Select;
    // Declaring Select here would hide the base class's Select that takes a button, which is why
    // the using line above is needed.
    void Select() override { _log->push_back("select " + _name); }
    void Unselect() override { _log->push_back("unselect " + _name); }

  private:
    std::string _name;
    std::vector<std::string>* _log;
};

class TweenGroupButtonTest : public shelltest::ShellFixture {
  protected:
    LoggingButton* Button(const std::string& name, GroupId group = GroupId::Guitar) {
        return Object(name)->AddComponent<LoggingButton>(name, group, &log);
    }
    // Buttons keep a pointer to this log, so it has to outlive them: the base TearDown resets the
    // scene before the fixture's members are destroyed.
    std::vector<std::string> log;
};

// Selecting b undoes a, which shares its group, and does so before b is selected. The mode button
// m was selected in between and stays selected, because each group has its own entry.
TEST_F(TweenGroupButtonTest, SelectingUnselectsThePreviousButtonOfTheGroupOnly) {
    auto* a = Button("a");
    auto* b = Button("b");
    auto* m = Button("m", GroupId::Mode);
    TweenGroupButton::Select(a);
    TweenGroupButton::Select(m);
    b->Click();
    EXPECT_EQ(log, (std::vector<std::string>{"select a", "select m", "unselect a", "select b"}));
    EXPECT_EQ(TweenGroupButton::selected[GroupId::Guitar], b);
    EXPECT_EQ(TweenGroupButton::selected[GroupId::Mode], m);
}

TEST_F(TweenGroupButtonTest, PressingTheSelectedButtonAgainAnimatesNothing) {
    auto* a = Button("a");
    a->Click();
    // Clearing the log drops the first click's entry, so anything found later comes from the
    // repeated presses.
    log.clear();
    a->Click();
    TweenGroupButton::Select(a);
    EXPECT_TRUE(log.empty());
}

// The group's entry still refers to a when b is clicked, so the code must notice that a is gone
// before calling Unselect on it.
TEST_F(TweenGroupButtonTest, ASelectionThatNoLongerExistsIsNotUnselected) {
    auto* a = Button("a");
    auto* b = Button("b");
    a->Click();
    platform::GameObject::Destroy(&a->gameObject());
    Frame();  // the destroy runs at the end of the frame
    log.clear();
    b->Click();
    EXPECT_EQ(log, (std::vector<std::string>{"select b"}));
}

TEST_F(TweenGroupButtonTest, ADefaultButtonSelectsItselfWhenFirstActive) {
    auto* a = Button("a");
    auto* b = Button("b");
    // The flag is read at the first frame and not at creation, so setting it after AddComponent is
    // early enough.
    b->isDefault = true;
    EXPECT_TRUE(log.empty());
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"select b"}));
    EXPECT_EQ(TweenGroupButton::selected[GroupId::Guitar], b);
    (void)a;
}

// ---- the concrete animations ----

class GuitarButtonTest : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        platform::GameObject* root = Object("Acoustic");
        root->AddComponent<platform::RectTransform>();
        platform::GameObject* frameObject = Object("Case", root);
        caseRect = frameObject->AddComponent<platform::RectTransform>();
        // A height scale of 2 shows that the turn multiplies the case's own scale; with 1 a
        // version that overwrote it would pass too.
        caseRect->SetLocalScale({1.0f, 2.0f, 1.0f});
        caseImage = frameObject->AddComponent<platform::Image>();
        backlight = Object("Backlight", root)->AddComponent<platform::Image>();
        // The backlight starts fully opaque, so an alpha of 0 after creation proves that it was
        // switched off, and the other channels show that its colour was kept.
        backlight->color = {1.0f, 0.7f, 0.0f, 1.0f};
        image = Object("Face", root)->AddComponent<platform::Image>();
        en = platform::Sprite::FromImage(platform::Bitmap(1, 1));
        ru = platform::Sprite::FromImage(platform::Bitmap(1, 1));
        // Configured before creation, as a scene lays it out.
        root->SetActive(false);
        button = root->AddComponent<ui::GuitarTweenGroupButtonButton>();
        button->case_ = caseRect;
        button->backlight = backlight;
        button->image = image;
        button->en = en;
        button->ru = ru;
    }

    platform::RectTransform* caseRect = nullptr;
    platform::Image* caseImage = nullptr;
    platform::Image* backlight = nullptr;
    platform::Image* image = nullptr;
    std::shared_ptr<platform::Sprite> en, ru;
    ui::GuitarTweenGroupButtonButton* button = nullptr;
};

TEST_F(GuitarButtonTest, AtCreationTheBacklightIsOffAndTheFaceFollowsTheLanguage) {
    for (const char* locale : {"ru_RU.UTF-8", "de_DE.UTF-8"}) {
        // The face is chosen when the button is created, so each language needs a new, still
        // inactive button.
        SetUp();
        // The language has to be set before the button is activated. Russian selects ru, and
        // German, which has no picture of its own, gets en.
        ASSERT_TRUE(platform::Application::SetLanguageOverride(locale));
        button->gameObject().SetActive(true);
        EXPECT_EQ(button->groupId, GroupId::Guitar);
        EXPECT_EQ(backlight->color, (platform::Color{1.0f, 0.7f, 0.0f, 0.0f}));
        EXPECT_EQ(image->sprite, std::string(locale) == "ru_RU.UTF-8" ? ru : en) << locale;
    }
}

TEST_F(GuitarButtonTest, SelectTipsTheCaseOverGreysItAndPulsesTheBacklight) {
    button->gameObject().SetActive(true);
    button->Click();
    Run(0.25f);
    EXPECT_GT(backlight->color.a, 0.9f);  // first half of the pulse
    Run(0.3f);
    // The turn goes past 90°, where the cosine is negative, so the case's height flips: 2 × cos
    // 100° is about -0.347.
    EXPECT_NEAR(button->caseEuler().x, 100.0f, 1e-4f);
    // A turn of 100° about x: the frame seen from behind, cos 100° of its height.
    EXPECT_NEAR(caseRect->LocalScale().y, 2.0f * std::cos(100.0f * 3.14159265f / 180.0f), 1e-4f);
    EXPECT_FLOAT_EQ(caseRect->LocalScale().x, 1.0f);
    EXPECT_EQ(caseImage->color, (platform::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    ASSERT_NE(button->t, nullptr);
    // The turn is over by now, 0.55 s after the click, but the pulse must still be running.
    EXPECT_TRUE(button->t->IsActive());
    EXPECT_EQ(button->t->Loops(), -1);
    EXPECT_EQ(button->t->GetLoopType(), platform::LoopType::Yoyo);
}

TEST_F(GuitarButtonTest, UnselectTurnsBackAndSwitchesTheBacklightOff) {
    button->gameObject().SetActive(true);
    // This button has none of its parts assigned, so clicking it also shows that selecting copes
    // without them.
    auto* other = Object("Other")->AddComponent<ui::GuitarTweenGroupButtonButton>();
    button->Click();
    Run(0.6f);
    // The handle is copied before the other button is clicked, so the old pulse can be examined
    // whatever unselecting does to the button's own t.
    platform::TweenPtr pulse = button->t;
    other->Click();
    EXPECT_FALSE(pulse->IsActive());  // killed where it stood
    // The backlight is checked after 0.1 s because it goes dark well before the case has finished
    // turning back; the case gets another 0.5 s below.
    Run(0.1f);
    EXPECT_FLOAT_EQ(backlight->color.a, 0.0f);
    Run(0.5f);
    EXPECT_NEAR(button->caseEuler().x, 0.0f, 1e-4f);
    EXPECT_NEAR(caseRect->LocalScale().y, 2.0f, 1e-4f);
    EXPECT_EQ(caseImage->color, (platform::Color{1.0f, 1.0f, 1.0f, 1.0f}));
    Run(1.0f);
    EXPECT_FLOAT_EQ(backlight->color.a, 0.0f);  // no pulse left behind
}

TEST_F(GuitarButtonTest, TheCaseTakesTheShorterWayRound) {
    button->gameObject().SetActive(true);
    button->SetCaseEuler({300.0f, 0.0f, 0.0f});  // as far as −60°
    std::vector<float> seen;
    button->Click();
    // Forty frames are about 0.67 s, enough for the whole turn.
    for (int i = 0; i < 40; ++i) {
        Frame();
        seen.push_back(button->caseEuler().x);
    }
    EXPECT_NEAR(seen.back(), 460.0f, 1e-3f);  // 100° one turn on: 160° forward, not 200° back
    // The end angle alone would not cover the path. Going the long way, down from 300 to 100,
    // would put frames below 300.
    for (float x : seen) EXPECT_GE(x, 300.0f);
}

TEST_F(GuitarButtonTest, ADestroyedButtonLeavesNoRunningTweens) {
    button->gameObject().SetActive(true);
    button->Click();
    // One frame lets the tweens get under way, so the button is destroyed in the middle of its
    // animation.
    Frame();
    platform::GameObject::Destroy(&button->gameObject());
    Frame();
    // The count covers the whole tween manager, which works here because this test starts no other
    // tweens.
    EXPECT_EQ(platform::TweenManager::ActiveCount(), 0);
    Run(1.0f);  // nothing touches the freed button
}

class ModeButtonTest : public shelltest::ShellFixture {};

TEST_F(ModeButtonTest, AModeButtonSlidesAlongXAndFadesItsImage) {
    platform::GameObject* part = Object("Slide");
    auto* rect = part->AddComponent<platform::RectTransform>();
    auto* picture = part->AddComponent<platform::Image>();
    // The starting alpha of 0.2 is neither the selected nor the unselected level, so both later
    // values must come from the button.
    picture->color = {1.0f, 0.5f, 0.0f, 0.2f};
    rect->SetAnchoredPosition({-40.0f, 7.0f});
    auto* button = Object("Chords")->AddComponent<ui::ModeTweenButton>();
    button->movePart = rect;
    EXPECT_EQ(button->groupId, GroupId::Mode);

    button->Click();
    Run(0.35f);
    // Only x moves, from -40 to 10, while y stays at 7. The comparison is exact, so the tween has
    // to land on its target.
    EXPECT_EQ(rect->AnchoredPosition(), (platform::Vec2{10.0f, 7.0f}));
    EXPECT_EQ(picture->color, (platform::Color{1.0f, 0.5f, 0.0f, 1.0f}));

    // Clicking another button of the mode group is what unselects the first one.
    Object("Melody")->AddComponent<ui::ModeTweenButton>()->Click();
    Run(0.35f);
    EXPECT_EQ(rect->AnchoredPosition(), (platform::Vec2{-40.0f, 7.0f}));
    // The unselected level is 100/255, about 0.39, and not the 0.2 that the image began with.
    EXPECT_FLOAT_EQ(picture->color.a, 100.0f / 255.0f);
}

TEST_F(ModeButtonTest, TheSongButtonRisesAndFadesItsGroup) {
    platform::GameObject* part = Object("Slide");
    auto* rect = part->AddComponent<platform::RectTransform>();
    auto* group = part->AddComponent<platform::CanvasGroup>();
    group->alpha = TweenGroupButton::alpha;
    rect->SetAnchoredPosition({3.0f, 0.0f});
    auto* button = Object("Song")->AddComponent<ui::SongTweenGroupButton>();
    button->movePart = rect;
    EXPECT_EQ(button->groupId, GroupId::Mode);

    button->Click();
    Run(0.35f);
    // This button moves along y, from 0 to 40, and keeps x at 3.
    EXPECT_EQ(rect->AnchoredPosition(), (platform::Vec2{3.0f, 40.0f}));
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);

    // The two buttons are of different classes, yet one replaces the other because selection goes
    // by group and not by type.
    Object("Chords")->AddComponent<ui::ModeTweenButton>()->Click();
    Run(0.35f);
    EXPECT_EQ(rect->AnchoredPosition(), (platform::Vec2{3.0f, 0.0f}));
    EXPECT_FLOAT_EQ(group->alpha, 100.0f / 255.0f);
}

}  // namespace
