/*
 * Connects the chord buttons to the tuning of the strings. Ubdate wires clicks, badges and panel
 * switching once into _wiring, while OnActivate adds the subscriptions that tune and pluck to
 * _active, which OnDeactivate empties. A click restyles its panel and ends in SetChord, which
 * stores the name and passes the frets to the strings. c6 and c4 hold the choice per panel, and
 * the current instrument decides which of the two is read or written.
 */
#include "game/Chords.h"

#include <algorithm>
#include <utility>

#include "audio/MIDIPlayer.h"
#include "game/Chord.h"
#include "game/GameManager.h"
#include "game/String.h"
#include "game/StringExtensions.h"
#include "game/Strings.h"
#include "platform/app/Log.h"
#include "platform/audio/AudioMixer.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "recording/Recorder.h"

namespace Guitar {

// The chosen chords, the subscriptions and _readLocks are left out, so a copy starts at "none" and
// unwired. The scene pointers still name the original's objects until OnCloned maps them.
Chords::Chords(const Chords& other)
    : Component(other),
      chords(other.chords),
      chord6Obj(other.chord6Obj),
      chord4Obj(other.chord4Obj),
      midiPlayer(other.midiPlayer),
      SelectChord(other.SelectChord),
      UnselectChord(other.UnselectChord),
      selectTextColor(other.selectTextColor),
      unselectTextColor(other.unselectTextColor),
      Chord6Buttons(other.Chord6Buttons),
      Chord4Buttons(other.Chord4Buttons),
      recorder(other.recorder) {}

Chords::~Chords() {
    // Another controller may have taken over Instance in the meantime; its pointer must stay.
    if (Instance == this) Instance = nullptr;
}

void Chords::OnCreate() {
    Ubdate();
}

// The handlers capture `this` and the button lists, so they have to go before the controller does.
void Chords::OnDestroy() {
    _active.DisposeAll();
    _wiring.DisposeAll();
    if (Instance == this) Instance = nullptr;
}

void Chords::OnCloned(const platform::CloneMap& map) {
    chords = map.Map(chords);
    chord6Obj = map.Map(chord6Obj);
    chord4Obj = map.Map(chord4Obj);
    for (platform::Button*& b : Chord6Buttons) b = map.Map(b);
    for (platform::Button*& b : Chord4Buttons) b = map.Map(b);
}

// ---- properties ----

const std::string& Chords::chordCurrent() const {
    return notBass() ? c6 : c4;
}

void Chords::SetChordCurrent(std::string name) {
    (notBass() ? c6 : c4) = std::move(name);
}

bool Chords::notBass() {
    return !GameManager::isBassWorkaround();
}

GameManager* Chords::game() {
    return GameManager::instance;
}

const std::vector<platform::Button*>& Chords::chordButtons() const {
    return notBass() ? Chord6Buttons : Chord4Buttons;
}

std::string Chords::ChordOf(const platform::Button* button) {
    if (!button) return {};
    const platform::GameObject* label = button->gameObject().Child(CHORD_TEXT);
    const platform::Text* text = label ? label->GetComponent<platform::Text>() : nullptr;
    if (!text) return {};
    return Chord::Lower(text->text);
}

// ---- tuning ----

void Chords::SetChord(const std::string& name) {
    // Stored even if no shape has this name; the strings then keep their notes.
    SetChordCurrent(name);
    std::vector<int> frets;
    if (chords) {
        for (const Chord::Composition& shape : chords->chords()) {
            if (shape.name == name)
                frets.insert(frets.end(), shape.frets.begin(), shape.frets.end());
        }
    }
    const std::vector<GStrings::String*>& views = Strings::strings();
    // Stops at the shorter side: 4 frets on 6 strings tune the first four. If a given list holds
    // two six-fret shapes of one name, frets has 12 entries and only the first shape reaches 6
    // strings.
    const std::size_t pairs = std::min(frets.size(), views.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        GStrings::String* view = views[i];
        if (!view) continue;
        GStrings::StringExtensions::SetChord(*view, frets[i]);
        // Comes after SetChord, so that the sample loaded belongs to the new note.
        view->ForceSampleLoading();
    }
}

// ---- wiring ----

void Chords::Ubdate() {
    // The badges are wired before the instrument subscription because its handler publishes
    // _readLocks, which they must already be listening to. DistinctUntilChanged keeps a switch
    // between two six-string instruments from running that handler.
    Instance = this;
    UnselectAll(chordButtons());
    WireLocks();
    WirePanel(Chord6Buttons);
    WirePanel(Chord4Buttons);
    _wiring.Add(GameManager::guitar.AsStream()
                    .Select([](GameManager::Guitar g) { return g != GameManager::Guitar::Bass; })
                    .DistinctUntilChanged()
                    .Subscribe([this](bool six) {
                        ShowPanels(six);
                        _readLocks.Publish({});
                    }));
}

void Chords::WirePanel(const std::vector<platform::Button*>& buttons) {
    for (platform::Button* button : buttons) {
        if (!button) continue;
        if (ChordOf(button).empty()) {
            platform::Log::Warning("chords: the button \"" + button->gameObject().Path() +
                                   "\" has no \"" + CHORD_TEXT +
                                   "\" label and stands for no chord");
            continue;
        }
        // `buttons` is captured by reference and used at each click, so callers must pass a list
        // that lives as long as the wiring, as the two members do.
        _wiring.Add(
            button->onClick.Subscribe([this, &buttons, button] { Click(buttons, button); }));
    }
}

// The whole panel is cleared first, so at most the clicked button ends up lit. With "am" chosen, a
// click on "am" returns early with "none" and nothing lit; a click on "c" lights that button and
// tunes "c".
void Chords::Click(const std::vector<platform::Button*>& buttons, platform::Button* clicked) {
    UnselectAll(buttons);
    const std::string chord = ChordOf(clicked);
    if (chord == chordCurrent()) {
        SetChord(NONE);
        return;
    }
    Show(clicked, true);
    SetChord(chord);
}

void Chords::Show(platform::Button* button, bool chosen) const {
    if (!button) return;
    auto* image = dynamic_cast<platform::Image*>(button->targetGraphic);
    // Falls back to an Image on the button's own object when the target graphic is unset or of
    // another type.
    if (!image) image = button->gameObject().GetComponent<platform::Image>();
    if (image) image->sprite = chosen ? SelectChord : UnselectChord;
    if (platform::GameObject* label = button->gameObject().Child(CHORD_TEXT)) {
        if (auto* text = label->GetComponent<platform::Text>()) {
            text->color = chosen ? selectTextColor : unselectTextColor;
        }
    }
}

void Chords::UnselectAll(const std::vector<platform::Button*>& buttons) const {
    for (platform::Button* button : buttons) Show(button, false);
}

void Chords::ShowPanels(bool six) const {
    if (chord6Obj) chord6Obj->SetActive(six);
    if (chord4Obj) chord4Obj->SetActive(!six);
}

// ---- the mode's start and end ----

void Chords::OnActivate() {
    // Both panels go back to "none", so neither may keep a lit button.
    UnselectAll(Chord6Buttons);
    UnselectAll(Chord4Buttons);
    Midi::MIDIPlayer::audioEngineOnly.store(true);
    // Reset before the subscription below, whose handler applies chordCurrent(); otherwise a chord
    // from the last visit could be tuned with no button lit.
    c6 = NONE;
    c4 = NONE;
    Strings::Unlit();
    _readLocks.Publish({});
    // Unlike the handler in Ubdate, this one has no distinct filter: each value delivered tunes
    // the strings again, from c4 for Bass and from c6 otherwise.
    _active.Add(GameManager::guitar.Subscribe([this](GameManager::Guitar g) {
        ShowPanels(g != GameManager::Guitar::Bass);
        SetChord(chordCurrent());
    }));
    _active.Add(Strings::taps.Subscribe([](GStrings::String* view) {
        // A string left out of the chord (fret −1) has no note, so a tap on it does nothing.
        if (view && view->note) view->DoBehaviour();
    }));
}

void Chords::OnDeactivate() {
    // Disposed first, so that no tap can pluck a string once the fade has begun.
    _active.DisposeAll();
    Midi::MIDIPlayer* player = midiPlayer ? midiPlayer : Midi::MIDIPlayer::instance;
    if (player) {
        player->play.store(false);
        player->FadeAll();
    }
    recording::Recorder::Clear();
}

}  // namespace Guitar
