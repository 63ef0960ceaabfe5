/*
 * Plays tween components on small scenes built in code, stepping a main loop in frames of 1/60 s
 * and checking positions, alpha, rotation and input flags between frames. The scene is reached
 * through a static accessor, so the engine state is reset around each test, and again at the top
 * of each loop that runs several cases. Most tests follow one order: create an inactive holder,
 * add and configure its components, activate it, run frames, then check. Activation is what starts
 * the play, so settings have to be in place before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/MainLoop.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/AlphaTween.h"
#include "ui/tween/DelayTween.h"
#include "ui/tween/MoveTween.h"
#include "ui/tween/RotateTween.h"
#include "ui/tween/Sequenser.h"
#include "ui/tween/Shake.h"

namespace {

using platform::GameObject;
using platform::Vec3;
using ui::AddType;

class TweenComponentsTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::ResetEngineRunState(); }
    void TearDown() override { platform::ResetEngineRunState(); }

    // Pass active = false for an object that will hold tweens, so that its components can be
    // configured before SetActive(true) starts them.
    static GameObject* Object(const std::string& name, bool active = true) {
        GameObject* object = platform::SceneManager::Current().CreateObject(name);
        object->AddComponent<platform::RectTransform>();
        object->SetActive(active);
        return object;
    }
    static platform::Image* Picture(const std::string& name) {
        return Object(name)->AddComponent<platform::Image>();
    }

    // A move of `target` by +10 along x over `seconds`, joining by `type`.
    static ui::MoveTween* Move(GameObject* on, platform::Component* target, AddType type,
                               float seconds = 0.2f) {
        auto* move = on->AddComponent<ui::MoveTween>();
        move->target = target;
        move->_addType = type;
        move->_time = seconds;
        move->_ease = platform::Ease::Linear;
        // The end value is an absolute position, computed here from where the target stands now,
        // so place the target before calling this. A fresh picture at x = 0 gets an end value of
        // 10.
        move->value = target->transform().LocalPosition() + Vec3{10.0f, 0.0f, 0.0f};
        return move;
    }
    static float X(const platform::Component* c) { return c->transform().LocalPosition().x; }

    // Rounds to whole frames and runs at least one: 0.5 s gives 30 frames, 0.1 s gives 6.
    void Run(float seconds) {
        const int frames = std::max(1, static_cast<int>(seconds * 60.0f + 0.5f));
        for (int i = 0; i < frames; ++i) loop.Frame(1.0f / 60.0f);
    }

    platform::MainLoop loop;
};

TEST_F(TweenComponentsTest, AComponentBesideASequenserPlaysOnceWithinItsSequence) {
    for (bool withSequenser : {false, true}) {
        // SetUp runs once per test, not once per case, so without this the second case would begin
        // with the objects of the first.
        platform::ResetEngineRunState();
        platform::Image* picture = Picture("Picture");
        GameObject* holder = Object("Holder", false);
        if (withSequenser) holder->AddComponent<ui::Sequenser>();
        auto* fade = holder->AddComponent<ui::AlphaTween>();
        fade->target = picture;
        fade->value = 0.0f;
        fade->_time = 0.2f;
        int completions = 0;
        fade->callbacks.onComplete.AddListener([&] { ++completions; });
        holder->SetActive(true);
        // The fade takes 0.2 s, so 0.5 s leaves time for a second play to complete and be counted
        // if the component ran both alone and within the sequence.
        Run(0.5f);
        EXPECT_EQ(completions, 1) << "with a Sequenser: " << withSequenser;
        EXPECT_FLOAT_EQ(picture->color.a, 0.0f);
    }
}

// Two steps on one Sequenser: the second joins, follows a DelayTween, or is
// disabled and left out.
TEST_F(TweenComponentsTest, JoinPlaysTogetherADelaySeparatesADisabledOneIsLeftOut) {
    struct Case {
        const char* name;
        AddType second;
        bool delay;
        bool secondEnabled;
        float length;          // of the sequence
        float secondStartsAt;  // when b starts moving; < 0 never
    };
    // Each step lasts 0.2 s and the delay 0.3 s. Joined steps overlap, so the length stays 0.2;
    // appended ones add up to 0.4; with the delay it is 0.2 + 0.3 + 0.2 = 0.7 and b starts at 0.5.
    // A disabled step adds no length.
    const Case cases[] = {
        {"join", AddType::Join, false, true, 0.2f, 0.0f},
        {"append", AddType::Append, false, true, 0.4f, 0.2f},
        {"delay between", AddType::Append, true, true, 0.7f, 0.5f},
        {"disabled", AddType::Append, false, false, 0.2f, -1.0f},
    };
    for (const Case& c : cases) {
        platform::ResetEngineRunState();
        platform::Image* a = Picture("A");
        platform::Image* b = Picture("B");
        GameObject* holder = Object("Holder", false);
        auto* sequenser = holder->AddComponent<ui::Sequenser>();
        sequenser->autoDisable = false;
        Move(holder, a, AddType::Append);
        // Steps follow the order in which the components are added, so the delay has to go in
        // between the two moves. The second move is enabled or disabled before activation, when
        // the sequence is put together.
        if (c.delay) holder->AddComponent<ui::DelayTween>()->_time = 0.3f;
        Move(holder, b, c.second)->SetEnabled(c.secondEnabled);
        holder->SetActive(true);
        EXPECT_FLOAT_EQ(sequenser->seq->Duration(), c.length) << c.name;

        const float bx = X(b);
        float startedAt = -1.0f;
        for (int frame = 1; frame <= 60 && X(a) < 10.0f + 1e-3f; ++frame) {
            loop.Frame(1.0f / 60.0f);
            // Movement seen after a frame began with that frame, hence frame - 1: a first change
            // in frame 13 gives 12/60 = 0.2 s.
            if (startedAt < 0 && X(b) != bx) startedAt = static_cast<float>(frame - 1) / 60.0f;
        }
        // Longer than the longest sequence (0.7 s), so b has reached its end before its final
        // position is checked.
        Run(1.0f);
        if (startedAt < 0 && X(b) != bx) startedAt = 99.0f;  // moved after a had ended
        if (c.secondStartsAt < 0) {
            EXPECT_FLOAT_EQ(X(b), bx) << c.name;
        } else {
            EXPECT_FLOAT_EQ(X(b), bx + 10.0f) << c.name;
            if (c.secondStartsAt == 0.0f) {
                // Frame granularity is allowed for: a start at 0 or 1/60 s passes, one at 2/60 s
                // does not.
                EXPECT_NEAR(startedAt, 0.0f, 1.5f / 60.0f) << c.name;
            } else {
                // Guards against b starting before its turn, with two frames of slack: the 0.2 s
                // case needs a start later than about 0.167 s.
                EXPECT_GT(startedAt, c.secondStartsAt - 2.0f / 60.0f) << c.name;
            }
        }
    }
}

// While a tween runs its target takes no input; afterwards exactly what took
// it before does again, also when the tween is killed on the way (a screen
// left during its entrance).
TEST_F(TweenComponentsTest, InputIsOffWhileATweenRunsAndComesBackToWhatHadIt) {
    for (bool killed : {false, true}) {
        platform::ResetEngineRunState();
        // The target carries both an image and a canvas group, because a tween aimed at the image
        // has to switch off both. The deaf object starts with both off, which shows whether the
        // earlier state is restored or input is simply turned on.
        GameObject* target = Object("Target");
        auto* live = target->AddComponent<platform::Image>();
        auto* group = target->AddComponent<platform::CanvasGroup>();
        GameObject* deaf = Object("Deaf");
        auto* deafPicture = deaf->AddComponent<platform::Image>();
        deafPicture->raycastTarget = false;
        auto* deafGroup = deaf->AddComponent<platform::CanvasGroup>();
        deafGroup->blocksRaycasts = false;

        GameObject* holder = Object("Holder", false);
        Move(holder, live, AddType::Append, 0.3f);
        Move(holder, deafPicture, AddType::Append, 0.3f);
        // When killed is false the condition holds for both moves; when it is true only the move
        // of the live target stays enabled.
        for (auto* move : holder->GetComponents<ui::MoveTween>())
            move->SetEnabled(move->target == (killed ? live : deafPicture) || !killed);
        holder->SetActive(true);
        Run(0.1f);
        if (killed) {
            EXPECT_FALSE(live->raycastTarget);
            EXPECT_FALSE(group->blocksRaycasts);
            // Deactivating the holder 0.1 s into a 0.3 s move kills the tween before it can
            // complete, so input has to come back by another path than normal completion.
            holder->SetActive(false);
        }
        Run(0.5f);
        EXPECT_TRUE(live->raycastTarget) << "killed: " << killed;
        EXPECT_TRUE(group->blocksRaycasts) << "killed: " << killed;
        EXPECT_FALSE(deafPicture->raycastTarget);
        EXPECT_FALSE(deafGroup->blocksRaycasts);
    }
}

// With no target set, the fade works on the picture of its own object, yet leaves that picture's
// input on. The alpha checks, a third of the way through, prove that the fade really is running
// when the input flag is read.
TEST_F(TweenComponentsTest, AComponentWithoutTargetBlocksNoInput) {
    GameObject* button = Object("Button", false);
    auto* picture = button->AddComponent<platform::Image>();
    auto* fade = button->AddComponent<ui::AlphaTween>();
    fade->value = 0.0f;
    fade->_time = 0.3f;
    button->SetActive(true);
    Run(0.1f);
    EXPECT_TRUE(picture->raycastTarget);
    EXPECT_GT(picture->color.a, 0.0f);
    EXPECT_LT(picture->color.a, 1.0f);
}

// disableEvents: pointer input is off while any enabled Sequenser is left.
TEST_F(TweenComponentsTest, EventsComeBackOnlyWhenNoEnabledSequenserIsLeft) {
    for (bool autoDisable : {true, false}) {
        platform::ResetEngineRunState();
        auto* es = Object("EventSystem")->AddComponent<platform::EventSystem>();
        std::vector<ui::Sequenser*> sequensers;
        // The two lengths make the sequences end at different times. The checks fall at 0.1 s
        // (both running), 0.4 s (only the second) and 0.7 s (neither).
        for (float seconds : {0.2f, 0.5f}) {
            GameObject* holder = Object("Holder", false);
            auto* s = holder->AddComponent<ui::Sequenser>();
            s->disableEvents = true;
            s->autoDisable = autoDisable;
            Move(holder, Picture("P"), AddType::Append, seconds);
            sequensers.push_back(s);
        }
        for (auto* s : sequensers) s->gameObject().SetActive(true);
        Run(0.1f);
        EXPECT_FALSE(es->enabled());
        Run(0.3f);  // the first has ended
        EXPECT_FALSE(es->enabled()) << "autoDisable " << autoDisable;
        Run(0.3f);  // so has the second
        // What counts is whether a Sequenser is enabled, not whether it is still playing. With
        // autoDisable each one switches itself off at its end and input returns; without it both
        // stay enabled and input stays off.
        EXPECT_EQ(es->enabled(), autoDisable);
        if (!autoDisable) {
            // Disabling the component and deactivating its object both count as leaving, but only
            // the last to leave brings input back.
            sequensers[0]->SetEnabled(false);
            EXPECT_FALSE(es->enabled());
            sequensers[1]->gameObject().SetActive(false);
            EXPECT_TRUE(es->enabled());
        }
    }
}

TEST_F(TweenComponentsTest, AnAddTypeOutOfRangeStopsTheBuildAndThePlayGoesOn) {
    platform::Image* a = Picture("A");
    platform::Image* b = Picture("B");
    GameObject* holder = Object("Holder", false);
    holder->AddComponent<ui::Sequenser>();
    Move(holder, a, AddType::Append);
    // The value 7 matches no way of joining, so the build stops at this step. The move of a, added
    // before it, still plays to its end while b never leaves 0.
    Move(holder, b, static_cast<AddType>(7));
    holder->SetActive(true);
    Run(0.5f);
    EXPECT_FLOAT_EQ(X(a), 10.0f);
    EXPECT_FLOAT_EQ(X(b), 0.0f);
}

TEST_F(TweenComponentsTest, ARotationAddsToWhereItStartsAndLoopsWhenAsked) {
    for (bool looped : {false, true}) {
        platform::ResetEngineRunState();
        GameObject* wheel = Object("Wheel", false);
        // Set before activation because the turn is added to the starting angle: 30 + 90 = 120
        // degrees at the end.
        wheel->transform().SetLocalRotation(30.0f);
        auto* turn = wheel->AddComponent<ui::RotateTween>();
        turn->value = {0.0f, 0.0f, 90.0f};
        turn->_time = 0.5f;
        turn->loop = looped;
        wheel->SetActive(true);
        Run(0.6f);
        if (looped) {
            // A turn that had ended would rest at 120, so an angle below 100 at 0.6 s, past the
            // 0.5 s length, means a new turn is under way.
            EXPECT_LT(wheel->transform().LocalRotation(), 100.0f);  // started again
        } else {
            EXPECT_FLOAT_EQ(wheel->transform().LocalRotation(), 120.0f);
        }
    }
}

TEST_F(TweenComponentsTest, AShakeGoesOnWhileEnabledAndLeavesItsObjectWhereItWas) {
    GameObject* object = Object("Shaken", false);
    object->transform().SetLocalPosition({100.0f, 50.0f, 0.0f});
    auto* shake = object->AddComponent<ui::Shake>();
    shake->strength = 4.0f;
    // The second round shows that the shake starts again after being switched off, and around the
    // same resting place.
    for (int round = 0; round < 2; ++round) {
        object->SetActive(true);
        bool moved = false;
        for (int i = 0; i < 120; ++i) {  // four shakes' worth
            loop.Frame(1.0f / 60.0f);
            const Vec3 p = object->transform().LocalPosition();
            if (i > 60 && p != Vec3{100.0f, 50.0f, 0.0f}) moved = true;
            // The offset is measured from the resting place, not from the previous frame, so drift
            // building up from shake to shake would fail here.
            EXPECT_LE(std::abs(p.x - 100.0f), 4.0f + 1e-3f);
        }
        EXPECT_TRUE(moved) << "still shaking after the first shake, round " << round;
        object->SetActive(false);
        // The extra parentheses keep the preprocessor from splitting the braced commas into
        // separate macro arguments.
        EXPECT_EQ(object->transform().LocalPosition(), (Vec3{100.0f, 50.0f, 0.0f}));
    }
}

}  // namespace
