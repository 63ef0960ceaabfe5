// The lock badges of the chord panels (see Chords.h).
#include "catalog/RxPopup.h"
#include "catalog/XPrefs.h"
#include "game/Chord.h"
#include "game/Chords.h"
#include "game/GameManager.h"
#include "platform/scene/GameObject.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"

namespace Guitar {

namespace {

// The mode is read at each call, so the same chord gives a different key once the mode has
// changed.
std::string KeyNow(const std::string& chord) {
    return catalog::XPrefs::ChordKey(static_cast<int>(GameManager::mode.Value()), chord);
}

}  // namespace

bool Chords::IsUnlocked(const std::string& chord) {
    return platform::PlayerPrefs::GetInt(KeyNow(chord), 0) == 1;
}

void Chords::WireLocks() {
    for (const std::vector<platform::Button*>* panel : {&Chord6Buttons, &Chord4Buttons}) {
        const int strings = panel == &Chord4Buttons ? Chord::FOUR_STRINGS : Chord::SIX_STRINGS;
        for (platform::Button* button : *panel) {
            platform::GameObject* badge =
                button ? button->gameObject().Child(LOCK_BUTTON) : nullptr;
            const std::string chord = ChordOf(button);
            if (!badge || chord.empty()) continue;

            // StartWith makes the first read happen at subscription; each later signal reads the
            // store again. The chord name is the label's text at wiring time.
            platform::Stream<bool> state =
                _readLocks.AsStream()
                    .StartWith(platform::Signal{})
                    .Select([chord](platform::Signal) { return IsUnlocked(chord); });
            platform::Stream<bool> unlock = platform::Streams::Empty<bool>();
            if (auto* tap = badge->GetComponent<platform::Button>()) {
                // The chord and string count are captured by value, because the loop's locals are
                // gone when the tap comes.
                unlock = tap->onClick.AsStream().SelectMany([chord, strings](platform::Signal) {
                    catalog::RxPopup::offered = {chord, strings};
                    return catalog::RxPopup::Ask().Select([chord](platform::Signal) {
                        platform::PlayerPrefs::SetInt(KeyNow(chord), 1);
                        // The popup may be gone by the time the answer arrives; the unlock is
                        // already stored by then.
                        if (catalog::RxPopup::instance)
                            catalog::RxPopup::instance->gameObject().SetActive(false);
                        return true;
                    });
                });
            }
            // The tap's true hides this badge directly, without a signal on _readLocks. A badge
            // for the same chord on the other panel catches up at the next re-read.
            _wiring.Add(state.Merge(unlock).Subscribe(
                [badge](bool unlocked) { badge->SetActive(!unlocked); }));
        }
    }
}

}  // namespace Guitar
