// The chords mode: choosing and taking back chords on the two panels, the
// strings tuned to the chosen chord, plucking, and the mode's start and end.
#include "game/Chords.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "audio/MIDIPlayer.h"
#include "audio/Sound.h"
#include "game/Chord.h"
#include "game/StringsRig.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "recording/Recorder.h"

namespace {

using Guitar::Chord;
using Guitar::Chords;
using Guitar::GameManager;
using Notes = std::vector<std::optional<std::uint8_t>>;

// Far more than the 512 frames rendered by the time the fading note is checked, so that note
// cannot have run out by itself.
constexpr int CLIP_FRAMES = 20000;

// Builds the mode by hand with a real voice mixer and bank, and shapes given in code instead of
// loaded lists. Tests press buttons and tap strings, then call Render to run the mixer on their
// own thread, and look at the voices it left.
class ChordsTest : public gametest::StringsRig {
  protected:
    void SetUp() override {
        StringsRig::SetUp();
        platform::Scene& scene = platform::SceneManager::Current();

        platform::GameObject* audio = scene.CreateObject("Audio");
        player = audio->AddComponent<Midi::MIDIPlayer>(&mixer);
        std::vector<std::shared_ptr<platform::AudioClip>> clips;
        // One clip for each note from the bass's lowest open string, 28, to 88, which is 24 frets
        // above the open 64. Their level is constant, so a change in the output's level comes from
        // the mixer.
        for (int note = 28; note <= 88; ++note) {
            clips.push_back(audiotest::Constant(note, CLIP_FRAMES, 0.25f));
        }
        bank = audio->AddComponent<Midi::Sound>(GameManager::Guitar::Acoustic, std::move(clips));
        Midi::MIDIPlayer::inst.store(bank);

        // Two sprites with the same content: Look returns the pointer, and the tests compare which
        // sprite it is, not its pixels.
        selected = platform::Sprite::FromImage(platform::Bitmap(2, 2));
        unselected = platform::Sprite::FromImage(platform::Bitmap(2, 2));

        modeObject = scene.CreateObject("ChordsMode", canvasObject);
        // Inactive while it is put together, so that the mode does not start before its shapes,
        // panels and sprites are set. Enter() switches it on.
        modeObject->SetActive(false);
        shapes = modeObject->AddComponent<Chord>(
            std::vector<Chord::Composition>{{"none", {0, 0, 0, 0, 0, 0}},
                                            {"am", {-1, 0, 2, 2, 1, 0}},
                                            {"c", {-1, 3, 2, 0, 1, 0}},
                                            {"em", {0, 2, 2, 0, 0, 0}}},
            std::vector<Chord::Composition>{{"none", {0, 0, 0, 0}}, {"e", {0, 2, 2, 1}}});
        platform::GameObject* six = scene.CreateObject("Chord6", modeObject);
        platform::GameObject* four = scene.CreateObject("Chord4", modeObject);
        mode = modeObject->AddComponent<Chords>();
        mode->chords = shapes;
        mode->chord6Obj = six;
        mode->chord4Obj = four;
        mode->SelectChord = selected;
        mode->UnselectChord = unselected;
        // This order gives the indices the tests use: 0 is Am, 1 is C and 2 is Em, and on the bass
        // panel 0 is none and 1 is E.
        for (const char* label : {"Am", "C", "Em"})
            mode->Chord6Buttons.push_back(ChordButton(six, label));
        for (const char* label : {"none", "E"})
            mode->Chord4Buttons.push_back(ChordButton(four, label));
        Show();
    }

    void TearDown() override { StringsRig::TearDown(); }

    // Enters the mode.
    void Enter() {
        // Serves for the first entry and for coming back after SetActive(false).
        modeObject->SetActive(true);
        Frame();
    }

    static std::shared_ptr<platform::Sprite> Look(const platform::Button* button) {
        return button->gameObject().GetComponent<platform::Image>()->sprite;
    }
    static platform::Color LabelColor(const platform::Button* button) {
        return button->gameObject()
            .Child(Chords::CHORD_TEXT)
            ->GetComponent<platform::Text>()
            ->color;
    }

    // Index 0 is the lowest string, and an empty entry is a muted one.
    Notes NotesOfStrings() const {
        Notes notes;
        for (const GStrings::String* view : views) notes.push_back(view->note);
        return notes;
    }

    // Two interleaved channels, so frame n has its first sample at 2 * n. A tap is looked for
    // among the voices only after a call to this.
    std::vector<float> Render(int frames) {
        std::vector<float> buffer(static_cast<std::size_t>(frames) * 2, 0.0f);
        player->AudioCallback(buffer, 2);
        return buffer;
    }

    // The pointers lead into the mixer's own voices, so a later Render changes what they show.
    // Take them anew after each one.
    std::vector<const Midi::Voice*> Voices() const {
        std::vector<const Midi::Voice*> out;
        for (const Midi::Voice& v : player->voices2) {
            if (!v.IsFree()) out.push_back(&v);
        }
        return out;
    }

    // A finger down on the view with this many views above it, and up.
    static void Tap(int fromTop) {
        // The lowest string is the bottom row: with six views, Tap(n) plucks string 5 - n.
        platform::EventSystem::PointerDown(0, Row(fromTop));
        platform::EventSystem::PointerUp(0, Row(fromTop));
    }

    platform::AudioMixer mixer;
    Midi::MIDIPlayer* player = nullptr;
    Midi::Sound* bank = nullptr;
    std::shared_ptr<platform::Sprite> selected;
    std::shared_ptr<platform::Sprite> unselected;
    platform::GameObject* modeObject = nullptr;
    Chord* shapes = nullptr;
    Chords* mode = nullptr;
};

TEST_F(ChordsTest, EnteringTheModeStartsFromNoChordWithOpenStrings) {
    // Lit beforehand, so that the check of its colour shows that entering puts the lights out.
    views[2]->Backlit();
    Enter();
    EXPECT_EQ(Chords::Instance, mode);
    EXPECT_TRUE(Midi::MIDIPlayer::audioEngineOnly.load());
    EXPECT_EQ(mode->c6, Chords::NONE);
    EXPECT_EQ(mode->c4, Chords::NONE);
    EXPECT_EQ(views[2]->image->color, GStrings::String::UNLIT);
    EXPECT_EQ(NotesOfStrings(), (Notes{40, 45, 50, 55, 59, 64}));
    for (platform::Button* b : mode->Chord6Buttons) EXPECT_EQ(Look(b), unselected);
    EXPECT_TRUE(mode->chord6Obj->activeSelf());
    EXPECT_FALSE(mode->chord4Obj->activeSelf());
}

TEST_F(ChordsTest, ChoosingAmTunesEveryStringAndTheMutedOneStaysSilent) {
    Enter();
    // The button is labelled "Am"; the shape is named am.
    mode->Chord6Buttons[0]->Press();
    EXPECT_EQ(mode->chordCurrent(), "am");
    // The open notes 40, 45, 50, 55, 59, 64 plus the frets -1, 0, 2, 2, 1, 0, where -1 gives no
    // note instead of 39.
    EXPECT_EQ(NotesOfStrings(), (Notes{std::nullopt, 45, 52, 57, 60, 64}));
    EXPECT_EQ(Look(mode->Chord6Buttons[0]), selected);
    EXPECT_EQ(Look(mode->Chord6Buttons[1]), unselected);
    // The chord's notes are decoded before the first pluck.
    for (int note : {45, 52, 57, 60, 64})
        EXPECT_TRUE(bank->IsCached(static_cast<std::uint8_t>(note)));

    Tap(5);  // string 0
    Render(256);
    EXPECT_TRUE(Voices().empty());
    // A muted string is not marked as played either, so the tap leaves no trace on the view.
    EXPECT_FALSE(views[0]->isPlayed);

    Tap(4);  // string 1
    Render(256);
    ASSERT_EQ(Voices().size(), 1u);
    EXPECT_EQ(Voices()[0]->idx, 1);
    // Compares addresses: the voice reads straight from the bank's samples for note 45, which
    // tells the note without analysing the output.
    EXPECT_EQ(Voices()[0]->data, bank->GetSamples(45).data());
    EXPECT_TRUE(views[1]->isPlayed);
}

TEST_F(ChordsTest, ClickingTheChosenChordTakesItBackAndAnotherSwitches) {
    Enter();
    platform::Button* am = mode->Chord6Buttons[0];
    platform::Button* c = mode->Chord6Buttons[1];
    am->Press();
    c->Press();
    EXPECT_EQ(mode->chordCurrent(), "c");
    EXPECT_EQ(Look(am), unselected);
    EXPECT_EQ(Look(c), selected);
    EXPECT_EQ(LabelColor(am), mode->unselectTextColor);
    EXPECT_EQ(LabelColor(c), mode->selectTextColor);
    // The frets -1, 3, 2, 0, 1, 0 on the open strings: 45 + 3 = 48, 50 + 2 = 52, 55, 59 + 1 = 60
    // and 64.
    EXPECT_EQ(NotesOfStrings(), (Notes{std::nullopt, 48, 52, 55, 60, 64}));

    c->Press();
    EXPECT_EQ(mode->chordCurrent(), Chords::NONE);
    for (platform::Button* b : mode->Chord6Buttons) EXPECT_EQ(Look(b), unselected);
    // "none" is the open strings.
    EXPECT_EQ(NotesOfStrings(), (Notes{40, 45, 50, 55, 59, 64}));
}

TEST_F(ChordsTest, EachPanelKeepsItsOwnChordAcrossInstrumentChanges) {
    Enter();
    mode->Chord6Buttons[0]->Press();
    GameManager::guitar.Set(GameManager::Guitar::Bass);
    EXPECT_FALSE(mode->chord6Obj->activeSelf());
    EXPECT_TRUE(mode->chord4Obj->activeSelf());
    EXPECT_EQ(mode->chordCurrent(), Chords::NONE);
    EXPECT_EQ(mode->c6, "am");
    // The bass's "none" on the four strings; the hidden two keep theirs.
    EXPECT_EQ(NotesOfStrings(), (Notes{28, 33, 38, 43, 60, 64}));

    mode->Chord4Buttons[1]->Press();
    EXPECT_EQ(mode->c4, "e");
    // Frets 0, 2, 2, 1 on 28, 33, 38, 43. The last two notes are still those of the am chosen on
    // the other panel.
    EXPECT_EQ(NotesOfStrings(), (Notes{28, 35, 40, 44, 60, 64}));

    GameManager::guitar.Set(GameManager::Guitar::Acoustic);
    EXPECT_TRUE(mode->chord6Obj->activeSelf());
    EXPECT_FALSE(mode->chord4Obj->activeSelf());
    // No button was pressed: the change of instrument alone tunes the strings to the chord the
    // six-string panel had kept.
    EXPECT_EQ(NotesOfStrings(), (Notes{std::nullopt, 45, 52, 57, 60, 64}));
    // Among the guitars the panel and its chord stay.
    GameManager::guitar.Set(GameManager::Guitar::Rock);
    EXPECT_EQ(mode->chordCurrent(), "am");
    EXPECT_EQ(NotesOfStrings(), (Notes{std::nullopt, 45, 52, 57, 60, 64}));
}

TEST_F(ChordsTest, LeavingTheModeFadesTheRingingNotesAndClearsTheRecorder) {
    Enter();
    mode->Chord6Buttons[0]->Press();
    Tap(4);
    Render(256);
    // Set directly, with no real recording behind it, as only the reset on leaving is tested here.
    recording::Recorder::state.Set(recording::Recorder::State::Rec);
    player->play.store(true);

    modeObject->SetActive(false);
    EXPECT_FALSE(player->play.load());
    EXPECT_EQ(recording::Recorder::state.Value(), recording::Recorder::State::Idle);
    const std::vector<float> next = Render(256);
    // Still sounding, on its way down: not cut.
    ASSERT_EQ(Voices().size(), 1u);
    EXPECT_TRUE(Voices()[0]->f);
    // First samples of the block's first and last frames, at 0 and 2 * 255 = 510. The clip itself
    // is level, so the drop is the fade.
    EXPECT_GT(next[0], next[2 * 255]);
    EXPECT_GT(next[2 * 255], 0.0f);
    const int fadeFrames = Midi::MIDIPlayer::fsl.load();
    EXPECT_EQ(fadeFrames, static_cast<int>(player->fade * 44100.0f));
    // The block above already used 256 frames of the fade, so one more full length goes past its
    // end.
    Render(fadeFrames);
    EXPECT_TRUE(Voices().empty());
}

TEST_F(ChordsTest, LeavingTheModeEndsItsTapsAndReenteringStartsAfresh) {
    Enter();
    // Gives both panels a chord, so that the return has something to clear on each, then goes back
    // to the six-string panel.
    GameManager::guitar.Set(GameManager::Guitar::Bass);
    mode->Chord4Buttons[1]->Press();
    GameManager::guitar.Set(GameManager::Guitar::Acoustic);
    mode->Chord6Buttons[0]->Press();
    modeObject->SetActive(false);
    Frame();
    // Tapped while the mode is away, on a string that has a note, so silence here means the tap
    // was not taken.
    Tap(4);
    Render(256);
    EXPECT_TRUE(Voices().empty());
    // The strings keep their notes while the mode is away.
    EXPECT_EQ(views[1]->note, 45);

    Enter();
    EXPECT_EQ(mode->c6, Chords::NONE);
    EXPECT_EQ(mode->c4, Chords::NONE);
    // Neither panel keeps a lit button for a chord it no longer has.
    for (platform::Button* b : mode->Chord6Buttons) EXPECT_EQ(Look(b), unselected);
    // The bass panel is hidden at this point and still has to be cleared.
    for (platform::Button* b : mode->Chord4Buttons) EXPECT_EQ(Look(b), unselected);
    Tap(4);
    Render(256);
    ASSERT_EQ(Voices().size(), 1u);
    // Open string 1 again: the panel's "none".
    EXPECT_EQ(Voices()[0]->data, bank->GetSamples(45).data());
    // String 2 shows the retuning: am had it at 52. String 1 is 45 in both shapes and could not
    // tell them apart.
    EXPECT_EQ(views[2]->note, 50);
}

TEST_F(ChordsTest, SetChordWithoutAShapeLeavesTheNotesAsTheyAre) {
    Enter();
    // Chosen first so that the notes differ from the open strings. Otherwise notes left alone
    // would look the same as a fall back to "none".
    mode->SetChord("am");
    mode->SetChord("g13");
    // The name is taken over even though the list has no shape for it, so the current chord and
    // the sounding notes can differ.
    EXPECT_EQ(mode->chordCurrent(), "g13");
    EXPECT_EQ(NotesOfStrings(), (Notes{std::nullopt, 45, 52, 57, 60, 64}));
}

}  // namespace
