/*
 * Holds the player at the gate until an acceptance is stored. The flag is read from the store once
 * and then served from the cache, and both ways on, launch and OK, pass through the same check. OK
 * therefore writes the flag first and asks for the next scene second.
 */
#include "consent/PolicyManager.h"

#include "localization/DTextSource.h"
#include "platform/app/Application.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/EventSystem.h"

namespace consent {

bool PolicyManager::IsPolicyAccepted() {
    if (!m_isPolicyAccepted) m_isPolicyAccepted = platform::PlayerPrefs::GetInt(PREFS_KEY, 0) == 1;
    return *m_isPolicyAccepted;
}

void PolicyManager::SetIsPolicyAccepted(bool accepted) {
    platform::PlayerPrefs::SetInt(PREFS_KEY, accepted ? 1 : 0);
    // Keeps the cache in step, so TryLoadNextScene sees the new value at once.
    m_isPolicyAccepted = accepted;
}

void PolicyManager::TryLoadNextScene() {
    if (IsPolicyAccepted())
        platform::SceneManager::Load(platform::SceneManager::CurrentBuildIndex() + 1);
}

void PolicyManager::AcceptPolicy() {
    SetIsPolicyAccepted(true);
    TryLoadNextScene();
}

void PolicyManager::QuitApplication() {
    platform::Application::Quit();
}

void PolicyManager::OnFirstActive() {
    if (view == nullptr || styles.empty()) return;
    const PolicyViewStyle* style = &styles.front();
    for (const PolicyViewStyle& candidate : styles) {
        if (candidate.typeStyle == typeStyle) {
            style = &candidate;
            break;
        }
    }
    view->Init(viewOrientation, *style, urlLink, textSource);
    // Assigning this after Init is early enough, because the button's listener looks the callback
    // up at each tap.
    view->OnUserAcceptsPolicy = [this] { AcceptPolicy(); };
}

void PolicyManager::OnFrame() {
    if (platform::EventSystem::BackKeyUp()) QuitApplication();
}

void PolicyManager::OnCloned(const platform::CloneMap& map) {
    textSource = map.Map(textSource);
    view = map.Map(view);
}

}  // namespace consent
