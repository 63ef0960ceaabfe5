/*
 * Runs the stages of a frame in a fixed order and, from construction to destruction, forwards
 * focus and pause changes to the scene.
 */
#include "platform/backend/MainLoop.h"

#include "platform/rx/MainThread.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/tween/TweenManager.h"

namespace platform {

MainLoop::MainLoop() : MainLoop(Hooks{}) {}

MainLoop::MainLoop(Hooks hooks)
    : _hooks(std::move(hooks)),
      _focusListener(Application::AddFocusListener(
          [](bool focused) { SceneManager::BroadcastFocus(focused); })),
      _pauseListener(Application::AddPauseListener(
          [](bool paused) { SceneManager::BroadcastPause(paused); })) {}

// The listeners go with the loop; left registered, they would keep broadcasting, and a second loop
// would deliver each change twice.
MainLoop::~MainLoop() {
    Application::RemoveListener(_focusListener);
    Application::RemoveListener(_pauseListener);
}

void MainLoop::Frame(float seconds) {
    // Comes first so that the tween update below reads this frame's deltas.
    Time::Advance(seconds);
    if (_hooks.input) _hooks.input();
    SceneManager::Update();
    TweenManager::Update(Time::deltaTime, Time::unscaledDeltaTime);
    MainThread::Drain();
    SceneManager::EndOfFrame();
    if (_hooks.render) _hooks.render();
}

}  // namespace platform
