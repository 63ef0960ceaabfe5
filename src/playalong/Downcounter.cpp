/*
 * Runs the count as a routine tied to the view's activity: activation starts Count, and
 * deactivation stops it and publishes `_off`. Callers come in through runAndWaitDone, which
 * listens for `_done` before it switches the view on. Count plays its steps through StartStep and
 * polls `_stepDone` each frame until the scale tween sets it. The static `instance` is looked up
 * when the stream is subscribed to, not when it is made.
 */
#include "playalong/Downcounter.h"

#include <exception>

#include "hub/GameState.h"
#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Routine.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Text.h"
#include "util/Alpha.h"

namespace playalong {

namespace {

using GS = Guitar::GameState;

}  // namespace

Downcounter::~Downcounter() = default;

void Downcounter::ResetRunState() {
    instance = nullptr;
    _done.Clear();
    _off.Clear();
    tutorialShown = false;
}

platform::Stream<platform::Signal> Downcounter::runAndWaitDone() {
    return platform::Stream<platform::Signal>(
        [](const platform::Observer<platform::Signal>& down) -> platform::Subscription {
            // Listening starts before the view is switched on, so the end of the count started
            // below cannot be missed.
            platform::Subscription wait =
                _done.AsStream()
                    .Take(1)
                    .TakeUntil(_off.AsStream())
                    .Subscribe([down](const platform::Signal& s) { down.OnNext(s); },
                               [down](std::exception_ptr error) { down.OnError(error); },
                               [down] { down.OnCompleted(); });
            if (!instance) {
                down.OnCompleted();
                return wait;
            }
            platform::GameObject& view = instance->gameObject();
            // On a view that is already active this starts no new count: a caller subscribing two
            // seconds into one waits about one second more.
            view.SetActive(true);
            if (!instance->isActiveAndEnabled()) {
                // Off the play screen (or switched off): no count can run, and
                // none is left to start by itself later.
                view.SetActive(false);
                down.OnCompleted();
            }
            return wait;
        });
}

void Downcounter::OnCreate() {
    instance = this;
    _onPlay = GS::onPlay.Subscribe([] { tutorialShown = false; });
    // Activation is what starts a count, so the view rests switched off until runAndWaitDone asks
    // for one.
    gameObject().SetActive(false);
    if (platform::GameObject* hint = HintView()) hint->SetActive(false);
    _scene = GS::scene.Subscribe([this](GS::Scene s) {
        if (s != GS::Scene::Play) gameObject().SetActive(false);
    });
}

void Downcounter::OnDestroy() {
    KillTweens();
    _onPlay.Dispose();
    _scene.Dispose();
    _hint.Dispose();
    if (instance == this) instance = nullptr;
}

void Downcounter::OnActivate() {
    StartRoutine(Count());
}

void Downcounter::OnDeactivate() {
    // The routine has stopped with the view. Off with a parent, the view
    // goes off itself too: a count cut short never starts again by itself.
    KillTweens();
    gameObject().SetActive(false);
    _off.Publish();
}

void Downcounter::KillTweens() {
    for (platform::TweenPtr* tween : {&_fade, &_scale}) {
        if (*tween) (*tween)->Kill();
        tween->reset();
    }
}

void Downcounter::StartStep(const char* t) {
    KillTweens();
    _stepDone = false;
    // Without a label the step is over at once, and Count passes its wait loop without waiting for
    // a frame.
    if (!text) {
        _stepDone = true;
        return;
    }
    platform::Text* label = text;
    util::Alpha::SetAlpha(*label, 1.0f);
    label->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    label->text = t;
    const auto seconds = static_cast<float>(STEP_SECONDS);
    _fade = util::Alpha::Fade(label, 0.0f, seconds);
    _scale = platform::Tween::To([label] { return label->transform().LocalScale(); },
                                 [label](platform::Vec3 s) { label->transform().SetLocalScale(s); },
                                 platform::Vec3{STEP_SCALE, STEP_SCALE, STEP_SCALE}, seconds)
                 ->OnComplete([this] { _stepDone = true; });
}

platform::Routine Downcounter::Count() {
    for (const char* t : {"3", "2", "1"}) {
        StartStep(t);
        while (!_stepDone) co_await platform::NextFrame();
    }
    // Must come before the view goes off: OnDeactivate publishes `_off`, which would end the
    // waiting streams without their event.
    _done.Publish();
    if (tutorialShown) {
        StartStep("Go!");
        while (!_stepDone) co_await platform::NextFrame();
    } else {
        ShowHint();
    }
    gameObject().SetActive(false);
}

platform::GameObject* Downcounter::HintView() const {
    if (tutorialView) return tutorialView;
    return tutorial ? &tutorial->gameObject() : nullptr;
}

void Downcounter::ShowHint() {
    // Set even when there is no hint label, so later counts of this visit still end with "Go!".
    tutorialShown = true;
    if (!tutorial) return;
    const bool russian =
        platform::Application::SystemLanguage() == platform::Application::Language::Russian;
    tutorial->text = russian ? ru : en;
    platform::GameObject* view = HintView();
    view->SetActive(true);
    // Not the count's: it stays when the count's view goes off.
    _hint.Dispose();
    // Whichever signal comes first hides the hint. The previous wait was dropped above, so its
    // timer cannot hide a hint that has just been shown again.
    _hint = platform::Streams::Timer(HINT_SECONDS)
                .Select([](long) { return platform::Signal{}; })
                .Merge(GS::scene.AsStream()
                           .Where([](GS::Scene s) { return s != GS::Scene::Play; })
                           .Select([](GS::Scene) { return platform::Signal{}; }))
                .Take(1)
                .Subscribe([view] { view->SetActive(false); });
}

}  // namespace playalong
