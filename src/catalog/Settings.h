// The player's settings, kept in the key-value store with the other
// preferences and published as values the game follows:
//
//   "settings_left_handed"   int    1: the strings are laid out for a left
//                                   hand (the lowest string at the bottom)
//   "settings_note_names"    int    1: the dots of the song modes show their
//                                   notes' names (C D E … / До Ре Ми …)
//   "settings_ui_volume"     float  the interface's volume, 0 (silent) to 1
//                                   (full), for the clicks and the intro
//
// A stored value out of its range (or of another type) reads as the
// default. main thread
#pragma once

#include "platform/rx/ObservableValue.h"

namespace catalog {

class Settings {
  public:
    Settings() = delete;

    static constexpr const char* LEFT_HANDED_KEY = "settings_left_handed";
    static constexpr const char* NOTE_NAMES_KEY = "settings_note_names";
    static constexpr const char* UI_VOLUME_KEY = "settings_ui_volume";
    static constexpr float DEFAULT_UI_VOLUME = 1.0f;

    static inline platform::ObservableValue<bool> leftHanded{false};
    static inline platform::ObservableValue<bool> noteNames{false};
    static inline platform::ObservableValue<float> uiVolume{DEFAULT_UI_VOLUME};

    // The values from the store (the defaults for keys not there).
    static void Load();
    // Publish and store (a volume is clamped to 0 … 1).
    static void SetLeftHanded(bool on);
    static void SetNoteNames(bool on);
    static void SetUiVolume(float volume);

    // The defaults again and no subscriber (tests and fresh runs).
    static void ResetRunState();
};

}  // namespace catalog
