/*
 * Builds one sequence from the tween components of an object and ties its start, completion and
 * kill to the scene's event system. Activation calls Play, which replaces the sequence still
 * running; deactivation and destruction kill it. The instances share a list of all that are alive,
 * and input is switched on again only after that list shows none enabled.
 */
#include "ui/tween/Sequenser.h"

#include <algorithm>
#include <string>

#include "platform/app/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/EventSystem.h"
#include "ui/tween/ISequencable.h"

namespace ui {

std::vector<Sequenser*>& Sequenser::Live() {
    static std::vector<Sequenser*> live;
    return live;
}

Sequenser::Sequenser() {
    Live().push_back(this);
}

// The sequence and _listenersAdded are not copied: the copy builds its own sequence and adds
// listeners bound to itself, not to the source.
Sequenser::Sequenser(const Sequenser& other)
    : platform::Component(other),
      onStart(other.onStart),
      onComplete(other.onComplete),
      autoDisable(other.autoDisable),
      disableEvents(other.disableEvents),
      es(other.es) {
    Live().push_back(this);
}

Sequenser::~Sequenser() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The event system may be gone with the scene: the kill must not reach it.
    _dying = true;
    if (seq && seq->IsActive()) seq->Kill();
}

void Sequenser::OnCreate() {
    if (!es) es = gameObject().scene().FindObjectOfType<platform::EventSystem>(true);
}

void Sequenser::OnActivate() {
    Play();
}

void Sequenser::OnDeactivate() {
    if (seq && seq->IsActive()) seq->Kill();
    // Also when the sequence had ended already and its kill is long past.
    EnableEventSystem();
}

void Sequenser::EnableEventSystem() {
    if (_dying) return;
    for (const Sequenser* s : Live()) {
        if (s->isActiveAndEnabled()) return;
    }
    if (es) es->SetEnabled(true);
}

// Added once: running them again would do nothing more, and a listener per
// play would pile up for the life of the scene.
void Sequenser::AddListeners() {
    if (_listenersAdded) return;
    _listenersAdded = true;
    onStart.AddListener([this] {
        if (disableEvents && es) es->SetEnabled(false);
    });
    // While this Sequenser is itself enabled, EnableEventSystem returns early; with autoDisable
    // the input comes back through the deactivation that the next listener causes.
    onComplete.AddListener([this] {
        if (disableEvents) EnableEventSystem();
    });
    onComplete.AddListener([this] {
        if (autoDisable) SetEnabled(false);
    });
}

void Sequenser::Play() {
    if (seq && seq->IsActive()) seq->Kill();
    seq = platform::TweenSequence::Create()->Pause();
    for (platform::Component* component : gameObject().GetComponents<platform::Component>()) {
        auto* piece = dynamic_cast<ISequencable*>(component);
        if (!piece || !component->enabled()) continue;
        // Every piece is built before anything plays, so an overridden origin shows from the start
        // of the sequence, not when the piece's turn comes. This holds for AppendCallback and
        // Insert pieces too, though their tweens never join.
        piece->BuildTween();
        piece->SetUp();
        const AddType type = piece->addType();
        // Append 0.3 s, AppendInterval 0.5 s, Append 0.3 s: the second tween runs from 0.8 to 1.1
        // s. A Join after it would start at 0.8 as well.
        if (type == AddType::Append) {
            seq->Append(piece->tween());
        } else if (type == AddType::AppendInterval) {
            seq->AppendInterval(piece->time());
        } else if (type == AddType::Join) {
            seq->Join(piece->tween());
        } else if (type != AddType::AppendCallback && type != AddType::Insert) {
            platform::Log::Error("sequence of '" + gameObject().Path() + "': add type " +
                                 std::to_string(static_cast<int>(type)) +
                                 " is out of range; the rest is left out");
            break;
        }
    }
    AddListeners();
    seq->OnStart([this] { onStart.Invoke(); })
        ->OnKill([this] { EnableEventSystem(); })
        ->OnComplete([this] { onComplete.Invoke(); })
        ->Play();
}

}  // namespace ui
