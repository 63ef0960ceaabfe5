/*
 * Keeps three preferences in PlayerPrefs and in observable values in step: Load fills the values
 * from the store, and each setter writes the store before it publishes, so a subscriber reading
 * the store finds the new value.
 */
#include "catalog/Settings.h"

#include <algorithm>
#include <cmath>

#include "platform/store/PlayerPrefs.h"

namespace catalog {

using platform::PlayerPrefs;

void Settings::Load() {
    leftHanded.Set(PlayerPrefs::GetInt(LEFT_HANDED_KEY, 0) == 1);
    noteNames.Set(PlayerPrefs::GetInt(NOTE_NAMES_KEY, 0) == 1);
    const float volume = PlayerPrefs::GetFloat(UI_VOLUME_KEY, DEFAULT_UI_VOLUME);
    // A stored -0.5 or NaN loads as the default 1, while SetUiVolume(-0.5) clamps to 0.
    uiVolume.Set(std::isfinite(volume) && volume >= 0.0f && volume <= 1.0f ? volume
                                                                           : DEFAULT_UI_VOLUME);
}

void Settings::SetLeftHanded(bool on) {
    PlayerPrefs::SetInt(LEFT_HANDED_KEY, on ? 1 : 0);
    leftHanded.Set(on);
}

void Settings::SetNoteNames(bool on) {
    PlayerPrefs::SetInt(NOTE_NAMES_KEY, on ? 1 : 0);
    noteNames.Set(on);
}

void Settings::SetUiVolume(float volume) {
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : DEFAULT_UI_VOLUME;
    PlayerPrefs::SetFloat(UI_VOLUME_KEY, v);
    uiVolume.Set(v);
}

void Settings::ResetRunState() {
    // Subscribers are dropped first, so the defaults set below reach nobody.
    leftHanded.Clear();
    noteNames.Clear();
    uiVolume.Clear();
    leftHanded.Set(false);
    noteNames.Set(false);
    uiVolume.Set(DEFAULT_UI_VOLUME);
}

}  // namespace catalog
