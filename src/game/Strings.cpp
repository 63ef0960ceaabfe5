#include "game/Strings.h"

#include <utility>

#include "catalog/Settings.h"
#include "game/String.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace Guitar {

Strings::Strings(std::vector<GStrings::String*> views) : _strings(std::move(views)) {}

Strings::Strings(const Strings& other) : Component(other), _strings(other._strings) {}

Strings::~Strings() {
    if (instance == this) instance = nullptr;
}

void Strings::OnCreate() {
    instance = this;
}

void Strings::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Strings::OnCloned(const platform::CloneMap& map) {
    for (GStrings::String*& view : _strings) view = map.Map(view);
}

void Strings::OnActivate() {
    // The current instrument at once, then every change.
    _active.Add(GameManager::guitar.Subscribe([](GameManager::Guitar g) { ChangeLayout(g); }));
    Unlit();
    Layout();
}

void Strings::OnDeactivate() {
    _active.DisposeAll();
}

const std::vector<GStrings::String*>& Strings::strings() {
    static const std::vector<GStrings::String*> none;
    return instance ? instance->_strings : none;
}

platform::VerticalLayoutGroup* Strings::vgl() {
    return instance ? instance->gameObject().GetComponent<platform::VerticalLayoutGroup>()
                    : nullptr;
}

void Strings::Unlit() {
    for (GStrings::String* view : strings()) {
        if (view) view->Unlit();
    }
}

void Strings::ChangeLayout(GameManager::Guitar gtr) {
    const bool bass = gtr == GameManager::Guitar::Bass;
    for (GStrings::String* view : strings()) {
        if (view && (view->idx == 4 || view->idx == 5)) view->gameObject().SetActive(!bass);
    }
    if (platform::VerticalLayoutGroup* group = vgl())
        group->spacing = bass ? BASS_SPACING : SPACING;
    Layout();
}

void Strings::Layout(std::function<void()> action) {
    // A view measured mid-shake would keep the shake's offset as its place.
    for (GStrings::String* view : strings()) {
        if (view) view->StopShake();
    }
    platform::VerticalLayoutGroup* group = vgl();
    if (group) {
        // Left-handed, the lowest string is at the bottom.
        group->reverseArrangement = catalog::Settings::leftHanded.Value();
        group->SetEnabled(true);
    }
    if (instance && instance->StartRoutine(instance->LayoutAtEndOfFrame(action)).IsRunning()) {
        return;
    }
    EndPass(action);
}

platform::Routine Strings::LayoutAtEndOfFrame(std::function<void()> action) {
    co_await platform::EndOfFrame();
    EndPass(action);
}

void Strings::EndPass(const std::function<void()>& action) {
    // A pluck since the pass began has shaken its view off the place the
    // group gave it; the group puts every view back before it is measured
    // (the running shake takes over again at the next frame).
    if (platform::VerticalLayoutGroup* group = vgl()) group->LayoutNow();
    Measure();
    if (platform::VerticalLayoutGroup* group = vgl()) group->SetEnabled(false);
    if (action) action();
}

void Strings::Measure() {
    for (GStrings::String* view : strings()) {
        if (!view) continue;
        // A placement the parent's rect has moved since is brought in first.
        if (auto* rt = dynamic_cast<platform::RectTransform*>(&view->transform())) {
            rt->SyncPlacement();
        }
        view->origin = view->transform().LocalPosition();
    }
}

}  // namespace Guitar
