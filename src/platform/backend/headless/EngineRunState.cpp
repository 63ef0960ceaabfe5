#include "platform/backend/headless/EngineRunState.h"

#include "platform/ads/MobileAds.h"
#include "platform/app/Application.h"
#include "platform/app/Launch.h"
#include "platform/app/ThreadCheck.h"
#include "platform/audio/AudioMixer.h"
#include "platform/rx/MainThread.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace platform {

void ResetEngineRunState() {
    // Freeing the scene runs main-thread code (component destructors): the
    // caller is the main thread from the start.
    threadcheck::MakeMainThread();
    // The scene first (its components go without hooks), then the ads SDK,
    // whose events are posted to the main-thread queue that goes next.
    SceneManager::ResetRunState();
    MobileAds::ResetRunState();
    TweenManager::ResetRunState();
    MainThread::ResetRunState();
    // The data folder before the store, which reopens in the folder of the
    // time of its next use.
    Application::ResetRunState();
    Clipboard::ResetRunState();
    PlayerPrefs::ResetRunState();
    Time::ResetRunState();
    Canvas::ResetRunState();
    EventSystem::ResetRunState();
    AudioMixer::ResetRunState();
}

}  // namespace platform
