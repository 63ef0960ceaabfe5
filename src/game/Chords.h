// The chords mode: a panel of chord buttons beside the strings. Choosing a
// chord tunes every string to the note it has in that chord; sliding over
// the strings then plays those notes through the voice mixer. There are two
// panels, one for the six-string instruments and one for the bass; the one
// shown follows the instrument, and each keeps its own chosen chord.
//
// A chord button is a Button with a child "ChordText" whose Text shows the
// chord's name; the chord it stands for is that text in lower case.
//
//   click on a panel's button     the panel's buttons      chosen chord
//   the chosen chord's button     all unchosen             "none"
//   any other chord's button      it alone chosen          its chord
//
// "none" is a name like any other: the shape lists give it the open
// strings, so a panel without a chosen chord plays them.
//
// Wiring at creation (Ubdate, run once by the controller itself; it lasts as
// long as the controller): `Instance`, the panels' buttons unchosen (now and
// at every activation), the lock badges, the clicks of both panels, and the
// panel shown for the instrument (only when "not Bass" changes).
//
// Chord locks: a chord button with a child "LockButton" (a badge with a
// button of its own, over the chord button) is locked in a mode unless the
// int under the chord key "unlock" <mode digit> <chord> is 1. The badge
// shows while the chord is locked in the current mode, read at creation, at
// every activation and whenever the other panel is shown (a chord of the
// same name on both panels shares its key). A tap on the badge opens the
// confirm popup; when the first result of the ad manager after the tap is
// Finished, 1 is stored under the chord's key for the current mode, the
// popup closes and the badge goes. Any other result leaves the chord locked.
//
// The mode's start (activation): the mixer schedules no song notes, both
// panels back to "none" with every button unchosen, the strings unlit;
// until deactivation the instrument shows its panel and applies that
// panel's chord, and each tap on a string with a note plucks it. The mode's
// end (deactivation): the mixer stops and fades every voice out, and the
// recorder is cleared.
//
// One component in the game scene. main thread
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"

namespace platform {
class Button;
class GameObject;
class Sprite;
}  // namespace platform

namespace Midi {
class MIDIPlayer;
}

namespace recording {
class Recorder;
}

namespace Guitar {

class Chord;
class GameManager;

class Chords : public platform::Component {
  public:
    // The chosen chord of a panel where none is chosen.
    static constexpr const char* NONE = "none";
    // The child of a chord button that holds its label.
    static constexpr const char* CHORD_TEXT = "ChordText";
    // The child of a locked chord button that covers it while it is locked.
    static constexpr const char* LOCK_BUTTON = "LockButton";

    // The controller; null before its creation and after it is destroyed.
    static inline Chords* Instance = nullptr;
    // Back to the start of the run (tests and fresh runs).
    static void ResetRunState() { Instance = nullptr; }

    Chords() = default;
    Chords(const Chords& other);
    ~Chords() override;

    // ---- configuration (the scene's) ----
    Chord* chords = nullptr;
    // The six-string and the four-string panel.
    platform::GameObject* chord6Obj = nullptr;
    platform::GameObject* chord4Obj = nullptr;
    // The voice mixer (null: MIDIPlayer::instance).
    Midi::MIDIPlayer* midiPlayer = nullptr;
    // The look of a chosen and of an unchosen chord button.
    std::shared_ptr<platform::Sprite> SelectChord;
    std::shared_ptr<platform::Sprite> UnselectChord;
    // The colour of a chosen and of an unchosen button's "ChordText" label
    // (dark on the lit face, ivory on the dark one).
    platform::Color selectTextColor = platform::Color::FromRgb(0x10131c);
    platform::Color unselectTextColor = platform::Color::FromRgb(0xf5ecd7);
    std::vector<platform::Button*> Chord6Buttons;
    std::vector<platform::Button*> Chord4Buttons;
    // The scene's recorder. Its state is shared, so leaving the mode clears
    // it whether or not this is set.
    recording::Recorder* recorder = nullptr;

    // ---- state ----
    // The chosen chord of each panel, lower case, or NONE.
    std::string c6 = NONE;
    std::string c4 = NONE;

    // The current panel's chosen chord (`c4` for Bass, `c6` otherwise).
    const std::string& chordCurrent() const;
    void SetChordCurrent(std::string name);
    // The instrument is not Bass.
    static bool notBass();
    // The hub.
    static GameManager* game();
    // The current panel's buttons.
    const std::vector<platform::Button*>& chordButtons() const;

    // Makes `name` the current panel's chord and tunes the strings: fret i
    // of the shapes named exactly `name` (concatenated in list order) goes
    // to Strings::strings()[i], as far as both go; each such string gets its
    // note at that fret (none for −1) and has it decoded. A name without a
    // shape leaves the strings' notes as they are.
    void SetChord(const std::string& name);
    // The one-time wiring of the panels (above); called at creation.
    void Ubdate();

    // The chord a button stands for: its "ChordText" label in lower case;
    // empty without one.
    static std::string ChordOf(const platform::Button* button);
    // The chord is unlocked in the current mode (its key holds exactly 1).
    static bool IsUnlocked(const std::string& chord);

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;
    void OnCloned(const platform::CloneMap& map) override;

  private:
    void WirePanel(const std::vector<platform::Button*>& buttons);
    // The lock badges of both panels (ChordLocks.cpp).
    void WireLocks();
    void Click(const std::vector<platform::Button*>& buttons, platform::Button* clicked);
    void ShowPanels(bool six) const;
    // The chosen or unchosen look: the picture and the label colour.
    void Show(platform::Button* button, bool chosen) const;
    void UnselectAll(const std::vector<platform::Button*>& buttons) const;

    // Made at creation, for the controller's life.
    platform::SubscriptionBag _wiring;
    // When the badges read their chords' keys again: each activation, each
    // change of the panel shown.
    platform::EventStream<platform::Signal> _readLocks;
    // Made at activation, until deactivation.
    platform::SubscriptionBag _active;
};

}  // namespace Guitar
