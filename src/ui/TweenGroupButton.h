// The base of an animated radio button: the buttons of one group (the
// instruments, the modes) keep one selection between them, and a change of
// selection plays the old button's unselected animation and the new one's
// selected animation. main thread
//
//   Select(button)            current selection of button's group
//   ---------------------     --------------------------------------------
//   is `button`               nothing happens, nothing animates
//   another live button       its Unselect(), then button's Select()
//   none, or a destroyed one  only button's Select()
//
// A button with `isDefault` set selects itself when it first becomes active.
// Tweens a button starts carry the button as their target and are killed
// when it is destroyed.
#pragma once

#include <map>

#include "platform/scene/Component.h"

namespace ui {

class TweenGroupButton : public platform::Component {
  public:
    enum class GroupId : int { Guitar = 0, Mode = 1 };

    // The faded alpha of an unselected mode button: 100/255.
    static constexpr float alpha = 0.3921568691730499f;

    // Selects itself when it first becomes active (the scene's "default").
    bool isDefault = false;
    // The group it belongs to; set by the concrete class at creation.
    GroupId groupId = GroupId::Guitar;

    // The selected button of each group; a button leaves it when destroyed.
    static inline std::map<GroupId, TweenGroupButton*> selected;
    // Back to the start of the run (tests and fresh runs): none selected.
    static void ResetRunState() { selected.clear(); }

    ~TweenGroupButton() override;

    // Makes `button` the selected one of its group (see the table above).
    // A null button changes nothing.
    static void Select(TweenGroupButton* button);

    // Button action: Select(this).
    void Click();

    // The selected and the unselected animation.
    virtual void Select() = 0;
    virtual void Unselect() = 0;

  protected:
    TweenGroupButton() = default;
    TweenGroupButton(const TweenGroupButton&) = default;

    void OnFirstActive() override;
};

}  // namespace ui
