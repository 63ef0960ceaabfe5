// The engine's static state back to start-up, for tests that run frames.
#pragma once

#include "platform/ads/MobileAds.h"
#include "platform/app/Application.h"
#include "platform/rx/MainThread.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace testutil {

inline void ResetEngine() {
    platform::SceneManager::Reset();
    platform::MobileAds::Reset();
    platform::TweenManager::Reset();
    platform::MainThread::Reset();
    platform::Application::Reset();
    platform::Time::Reset();
    platform::Canvas::ResetScreen();
    platform::EventSystem::ResetBackKey();
}

}  // namespace testutil
