/*
 * Holds one selected button per group in a shared map, which clicks and default activation both
 * change through the static Select.
 */
#include "ui/TweenGroupButton.h"

#include "platform/tween/TweenManager.h"

namespace ui {

TweenGroupButton::~TweenGroupButton() {
    for (auto it = selected.begin(); it != selected.end();) {
        // The iterator returned by erase continues the walk, since the erased one is no longer
        // usable.
        it = it->second == this ? selected.erase(it) : std::next(it);
    }
    platform::TweenManager::KillTarget(this);
}

void TweenGroupButton::Select(TweenGroupButton* button) {
    if (!button) return;
    const auto found = selected.find(button->groupId);
    TweenGroupButton* current = found != selected.end() ? found->second : nullptr;
    if (current == button) return;
    if (current) current->Unselect();
    selected[button->groupId] = button;
    button->Select();
}

void TweenGroupButton::Click() {
    Select(this);
}

void TweenGroupButton::OnFirstActive() {
    if (isDefault) Select(this);
}

}  // namespace ui
