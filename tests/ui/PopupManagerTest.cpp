/*
 * Checks how popups are faded in and out, and that alpha, input and the active flag change in the
 * right order. Show activates the popup at once and enables input only when the fade is over; Hide
 * cuts input at once and deactivates only when the fade is over. The tests drive frames of 1/60 s
 * and look at the popup during and after a fade, including when one call interrupts the other.
 */
#include "ui/PopupManager.h"

#include <gtest/gtest.h>

#include "ui/ShellFixture.h"

namespace {

using platform::CanvasGroup;
using shelltest::GM;

class PopupManagerTest : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        popups = Object("PopupManager")->AddComponent<ui::PopupManager>();
        // A fade of 0.2 s is 12 frames. Run(0.1f) stops after 6, halfway, and a further Run(0.15f)
        // adds 9, which is safely past the end.
        popups->fade = 0.2f;
        popup = Group("Popup");
        // The popup starts closed, so an active popup later on is the work of Show.
        popup->gameObject().SetActive(false);
    }

    bool Active() const { return popup->gameObject().activeSelf(); }

    ui::PopupManager* popups = nullptr;
    CanvasGroup* popup = nullptr;
};

TEST_F(PopupManagerTest, RegistersItselfAtCreation) {
    EXPECT_EQ(ui::PopupManager::instance, popups);
    platform::SceneManager::ResetRunState();
    EXPECT_EQ(ui::PopupManager::instance, nullptr);
}

TEST_F(PopupManagerTest, ShowFadesInAndThenAcceptsInput) {
    popups->Show(popup);
    EXPECT_TRUE(Active());
    EXPECT_FLOAT_EQ(popup->alpha, 0.0f);
    EXPECT_FALSE(popup->interactable);
    Run(0.1f);
    EXPECT_GT(popup->alpha, 0.0f);
    EXPECT_LT(popup->alpha, 1.0f);
    EXPECT_FALSE(popup->interactable);
    Run(0.15f);
    EXPECT_FLOAT_EQ(popup->alpha, 1.0f);
    EXPECT_TRUE(popup->interactable);
}

TEST_F(PopupManagerTest, HideFadesOutWithoutInputAndThenDeactivates) {
    popups->Show(popup);
    Run(0.3f);
    popups->Hide(popup);
    EXPECT_FALSE(popup->interactable);
    Run(0.1f);
    EXPECT_TRUE(Active());
    Run(0.15f);
    EXPECT_FALSE(Active());
    EXPECT_FLOAT_EQ(popup->alpha, 0.0f);
}

TEST_F(PopupManagerTest, APopupOpenedDirectlyAfterHideStaysInvisibleAndDead) {
    popups->Show(popup);
    Run(0.3f);
    popups->Hide(popup);
    Run(0.3f);
    // Activating the object without the manager starts no fade, so it keeps the zero alpha and
    // blocked input that Hide left behind.
    popup->gameObject().SetActive(true);
    Run(0.3f);
    EXPECT_FLOAT_EQ(popup->alpha, 0.0f);
    EXPECT_FALSE(popup->interactable);
    popups->Show(popup);
    Run(0.3f);
    EXPECT_FLOAT_EQ(popup->alpha, 1.0f);
    EXPECT_TRUE(popup->interactable);
}

TEST_F(PopupManagerTest, ShowOnAVisiblePopupStartsAgainFromZero) {
    popups->Show(popup);
    Run(0.3f);
    popups->Show(popup);
    EXPECT_FLOAT_EQ(popup->alpha, 0.0f);
    EXPECT_FALSE(popup->interactable);
    Run(0.1f);
    EXPECT_LT(popup->alpha, 1.0f);
    Run(0.15f);
    EXPECT_FLOAT_EQ(popup->alpha, 1.0f);
    EXPECT_TRUE(popup->interactable);
}

TEST_F(PopupManagerTest, ShowDuringAHideKeepsThePopupOpen) {
    popups->Show(popup);
    Run(0.3f);
    popups->Hide(popup);
    Run(0.1f);
    popups->Show(popup);
    // The interrupted hide had about 0.1 s to go. Running 0.5 s passes that point, so a
    // deactivation still pending from it would show up here.
    Run(0.5f);
    EXPECT_TRUE(Active());
    EXPECT_FLOAT_EQ(popup->alpha, 1.0f);
    EXPECT_TRUE(popup->interactable);
}

TEST_F(PopupManagerTest, HideOnAnInactivePopupDoesNothing) {
    // An alpha of 0.6 is neither end of a fade, so any write by Hide would be noticed.
    popup->alpha = 0.6f;
    popups->Hide(popup);
    Run(0.3f);
    EXPECT_FALSE(Active());
    EXPECT_FLOAT_EQ(popup->alpha, 0.6f);
    EXPECT_TRUE(popup->interactable);
    // Both calls have to accept null without crashing.
    popups->Hide(nullptr);
    popups->Show(nullptr);
}

TEST_F(PopupManagerTest, LeavingTheGameScreenHidesTheGuitarsPopup) {
    popups->guitars = popup;
    GM::scene.Set(GM::Scene::Play);
    Frame();
    popups->Show(popup);
    Run(0.3f);
    // No call to Hide is made here: the scene change alone must close the popup held in guitars.
    GM::scene.Set(GM::Scene::Select);  // any scene but Play
    Run(0.3f);
    EXPECT_FALSE(Active());

    GM::scene.Set(GM::Scene::Play);
    GM::scene.Set(GM::Scene::Start);  // not shown: nothing happens
    Run(0.3f);
    EXPECT_FALSE(Active());
}

}  // namespace
