// The game screen: the instrument's background, the top bar, the six string
// views and the two chord panels.
//
//   Canvas/Game                           the screen (UI.gameCanvasGroup)
//   Canvas/Game/Background                the instrument's picture (GameManager.background)
//   Canvas/Game/TopBar/Back               → UI.btnBack                       64 × 64
//   Canvas/Game/TopBar/Acoustic|Bass|Electro|Rock
//                                         instrument buttons (GuitarTweenGroupButtonButton)
//                                         → UI.Set…, PlayUI.GuitarChange    120 × 80
//   …/Bass|Electro|Rock/Lock              the lock while locked (LockedItem keyed
//                                         "Bass", "Electric", "Rock")
//   Canvas/Game/TopBar/PlayControls       UI.play, with PlayUI (song modes only)
//   …/PlayControls/Play|Reset|Tracklist|Repeat
//   Canvas/Game/TopBar/Record             RecordButton: → Recorder.RecButton (every
//                                         mode; hidden while converting)
//   Canvas/Game/TopBar/Progress           ProgressBar: the conversion's pulsing
//                                         circles, in the record button's place
//   Canvas/Game/TopBar/Share              ShareButton: opens the share chooser
//                                         (only while a recording is ready)
//   Canvas/Game/TopBar/Effects            opens the effects popup (every mode)
//   Canvas/Game/Strings                   Strings with its vgl           x 0–1040, y 110–640
//   Canvas/Game/Strings/String0…5         the string views, lowest on top (80 high)
//   Canvas/Game/Track                     the song modes' track over the strings, with
//                                         the play-along engine (SongModesView: not in
//                                         the Chords mode)               y 110–640
//   Canvas/Game/Track/NowLine             where the dots meet the strings   x 980
//   Canvas/Game/Track/Strip               the track strip (PlayEngine.trackRect),
//                                         anchored at the now line
//   …/Strip/Dot0…Dot511                   the dot pool, one dot a note a song may have
//   …/Strip/Dot0/Image                    a dot's picture               40 × 40
//   Canvas/Game/Melody                    MelodyMode, active while the mode is Melody
//   Canvas/Game/Song2                     Song2Mode, active while the play screen shows
//                                         the Song mode; its clip plays on Backing (a root)
//   Canvas/Game/Hint, Hint/Label          the countdown's hint (Downcounter.tutorial)
//   Canvas/Game/Countdown, Countdown/Text Downcounter and its count    240 × 240
//   Canvas/Game/Chords                    UI.chords, with Chord and Chords  x 1050–1270
//   Canvas/Game/Chords/Chord6/Content/<chord>   the six-string panel's buttons
//   Canvas/Game/Chords/Chord4/Content/<chord>   the bass panel's buttons
//   …/Content/<chord>/LockButton          the lock badge of a chord outside
//                                         XPrefs::c6 (Chords' chord locks)
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "catalog/LockedItem.h"
#include "catalog/Tracks.h"
#include "catalog/XPrefs.h"
#include "game/Chord.h"
#include "game/Chords.h"
#include "game/GameManager.h"
#include "game/String.h"
#include "game/Strings.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "playalong/Dot.h"
#include "playalong/Downcounter.h"
#include "playalong/MelodyMode.h"
#include "playalong/PlayEngine.h"
#include "playalong/Song2Mode.h"
#include "recording/RecordButton.h"
#include "recording/Recorder.h"
#include "recording/Share.h"
#include "scenes/SceneBuild.h"
#include "scenes/SceneComponents.h"
#include "scenes/ScreenParts.h"
#include "ui/GuitarTweenGroupButtonButton.h"
#include "ui/PlayUI.h"
#include "ui/PopupManager.h"
#include "ui/UI.h"

namespace scenes {

namespace {

using namespace platform;
using GM = Guitar::GameManager;

constexpr Sprite::Border CHORD_BORDER{20, 20, 20, 20};

// The strings' area and each view's touch area.
constexpr float STRINGS_Y = 110, STRINGS_W = 1040, STRINGS_H = 530;
constexpr float STRING_H = 80;
// The track: the now line's x, where a note is due, and the dots. Notes
// come from the left, so the 980 units before the line show what is coming.
constexpr float NOW_X = 980, NOW_LINE_W = 4;
constexpr float DOT = 40;
// Units of track per sample: 0.006 moves the track 265 units a second, so an
// eighth note at 120 bpm (11 025 samples) sits 66 units from the next, a
// dot and a half apart, and the now line shows the next 3.7 seconds. The
// beginner songs (eighths at 100 bpm and slower) keep their dots 79 units
// or more apart; a quarter at 60 bpm is 265 units.
constexpr float SAMPLE2PIXEL = 0.006f;
// The Song mode: a dot vanishes when its string is held above this gain,
// shrinking for a quarter second. The count's numbers sit in the middle of
// the track before the now line, the hint in a plate across the strings.
constexpr double SONG_GAIN_LEVEL = 0.1;
constexpr float DOT_FADE = 0.25f;
constexpr float COUNT = 240;
constexpr float HINT_X = 140, HINT_Y = 300, HINT_W = 760, HINT_H = 120;
// The chord panels: two columns of 100 × 64 buttons.
constexpr float PANEL_X = 1050, PANEL_W = 220;
constexpr float CHORD_W = 100, CHORD_H = 64, CHORD_GAP = 8;
// The top bar, left to right: back, the instruments, the song modes'
// controls, record, share, effects; icon buttons sit 72 apart.
constexpr float INSTRUMENTS_X = 256, CONTROLS_X = 752, RECORD_X = 1056, SHARE_X = 1128;
constexpr float EFFECTS_X = 1200;
// The conversion's circles: three in a row across the record button's place.
constexpr int PROGRESS_CIRCLES = 3;
constexpr float PROGRESS_CIRCLE = 18;

struct Instrument {
    const char* name;
    const char* asset;
    GM::Guitar guitar;
    void (ui::UI::*set)();
    // The item key of a lockable instrument; null: never locked.
    const char* lockKey;
};

constexpr Instrument INSTRUMENTS[] = {
    {"Acoustic", "acoustic", GM::Guitar::Acoustic, &ui::UI::SetAcoustic, nullptr},
    {"Bass", "bass", GM::Guitar::Bass, &ui::UI::SetBass, catalog::XPrefs::ITEM_KEYS[0]},
    {"Electro", "electro", GM::Guitar::Electro, &ui::UI::SetElectro, catalog::XPrefs::ITEM_KEYS[1]},
    {"Rock", "rock", GM::Guitar::Rock, &ui::UI::SetRock, catalog::XPrefs::ITEM_KEYS[2]},
};

// "am" → "Am", "cmaj7" → "Cmaj7": the chord as a player reads it.
std::string Label(const std::string& chord) {
    std::string label = chord;
    if (!label.empty())
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    return label;
}

GameObject* IconButton(Scene& scene, GameObject* parent, const char* name, float x,
                       const char* icon, std::function<void()> action) {
    GameObject* button = Place(scene, name, parent, x, 16, 64, 64);
    AddButton(button, AddImage(button, icon), std::move(action));
    return button;
}

// The record button, the conversion's indicator in its place, and the share
// button; each follows the recorder's state by itself.
void RecordControls(Scene& scene, GameObject* bar) {
    GameObject* record = Place(scene, "Record", bar, RECORD_X, 16, 64, 64);
    Image* recordImage = AddImage(record, "images/ui/icon-record");
    auto* button = record->AddComponent<recording::RecordButton>();
    button->idle = recordImage->sprite;
    button->record = Picture("images/ui/icon-record-on");
    button->image = recordImage;
    button->flashTime = 0.5f;
    AddButton(record, recordImage, [button] { button->Record(); });

    GameObject* progress = Place(scene, "Progress", bar, RECORD_X, 16, 64, 64);
    auto* pulse = progress->AddComponent<recording::ProgressBar>();
    pulse->pi = PROGRESS_CIRCLES;
    pulse->k = 1.0f;
    const float step = 64.0f / PROGRESS_CIRCLES;
    for (int i = 0; i < PROGRESS_CIRCLES; ++i) {
        const float x = step * static_cast<float>(i) + (step - PROGRESS_CIRCLE) / 2;
        GameObject* circle = Place(scene, "Circle" + std::to_string(i), progress, x,
                                   (64 - PROGRESS_CIRCLE) / 2, PROGRESS_CIRCLE, PROGRESS_CIRCLE);
        AddImage(circle, "images/ui/progress-circle")->raycastTarget = false;
        // Pivot in the middle: a circle pulses about its centre.
        auto* rect = circle->GetComponent<RectTransform>();
        rect->SetPivot({0.5f, 0.5f});
        rect->SetAnchoredPosition(
            {x + PROGRESS_CIRCLE / 2, -(64 - PROGRESS_CIRCLE) / 2 - PROGRESS_CIRCLE / 2});
        pulse->circles.push_back(rect);
    }

    GameObject* share = Place(scene, "Share", bar, SHARE_X, 16, 64, 64);
    auto* shareButton = share->AddComponent<recording::ShareButton>();
    AddButton(share, AddImage(share, "images/ui/icon-share"),
              [shareButton] { shareButton->ShareThis(); });
}

void TopBar(GameParts& parts, GameObject* screen) {
    Scene& scene = parts.scene;
    ui::UI* ui = parts.ui;
    GameObject* bar = Place(scene, "TopBar", screen, 0, 0, 1280, 96);

    IconButton(scene, bar, "Back", 16, "images/ui/icon-back", [ui] { ui->btnBack(); });

    // The song modes' controls.
    GameObject* controls = Place(scene, "PlayControls", bar, CONTROLS_X, 0, 288, 96);
    ui->play = controls;
    auto* playUI = controls->AddComponent<ui::PlayUI>();
    playUI->playSprite = Picture("images/ui/icon-play");
    playUI->pauseSprite = Picture("images/ui/icon-pause");
    playUI->_play =
        IconButton(scene, controls, "Play", 0, "images/ui/icon-play", [playUI] { playUI->Play(); });
    IconButton(scene, controls, "Reset", 72, "images/ui/icon-reset", [playUI] { playUI->Reset(); });
    playUI->traclkist =
        IconButton(scene, controls, "Tracklist", 144, "images/ui/icon-tracklist",
                   [fader = parts.popupManager, list = parts.tracklist] { fader->Show(list); });
    GameObject* repeat = Place(scene, "Repeat", controls, 216, 16, 64, 64);
    AddButton(repeat, AddImage(repeat, "images/ui/button-dark", {24, 24, 24, 24}), {});
    AddLabel(repeat, "∞", {.size = 36, .bold = true});
    playUI->repeat = repeat;

    // The instruments: 4 × 120.
    for (int i = 0; i < 4; ++i) {
        const Instrument& instrument = INSTRUMENTS[i];
        const float x = INSTRUMENTS_X + 120.0f * static_cast<float>(i);
        GameObject* object = Place(scene, instrument.name, bar, x, 8, 120, 80);
        // The button's own plate takes the touches; it shows nothing.
        Image* plate = AddImage(object, "", {}, CLEAR);

        GameObject* glow = Place(scene, "Backlight", object, -10, -10, 140, 100);
        Image* backlight = AddImage(glow, "images/ui/backlight");
        backlight->raycastTarget = false;
        // The case tips up about its top edge when the instrument is chosen;
        // its holder clips it to the button, so the flipped frame leaves no
        // strip above the bar's buttons.
        GameObject* holder = Place(scene, "Case", object, 0, 0, 120, 80);
        holder->AddComponent<RectMask>();
        GameObject* frame = Place(scene, "Frame", holder, 0, 0, 120, 80);
        Image* caseImage = AddImage(frame, "images/ui/instrument-case", {16, 16, 16, 16});
        caseImage->raycastTarget = false;
        GameObject* face = Place(scene, "Image", object, 0, 0, 120, 80);
        Image* faceImage = AddImage(face, "");
        faceImage->raycastTarget = false;

        auto* radio = object->AddComponent<ui::GuitarTweenGroupButtonButton>();
        radio->case_ = frame->GetComponent<RectTransform>();
        radio->backlight = backlight;
        radio->image = faceImage;
        const std::string base = std::string("images/instruments/") + instrument.asset;
        radio->en = Picture(base + "-en");
        radio->ru = Picture(base + "-ru");
        radio->isDefault = instrument.guitar == GM::Guitar::Acoustic;
        if (instrument.guitar == GM::Guitar::Acoustic) ui->acousticGuitar = radio;
        if (instrument.guitar == GM::Guitar::Bass) ui->bassButton = object;

        // A press on the instrument already chosen changes nothing: no
        // interstitial step, no cancelled recording.
        AddButton(object, plate, [ui, playUI, radio, instrument] {
            if (GM::guitar.Value() == instrument.guitar) return;
            radio->Click();
            (ui->*instrument.set)();
            playUI->GuitarChange();
        });

        // The instruments a fresh install locks: a lock in the corner, and
        // the presses offer the video that unlocks them.
        if (instrument.lockKey) {
            GameObject* lock = Place(scene, "Lock", object, 120 - 32, 4, 28, 28);
            Image* lockImage = AddImage(lock, "images/ui/icon-lock");
            lockImage->raycastTarget = false;
            lock->SetActive(false);
            auto* item = object->AddComponent<catalog::LockedItem>();
            item->lockImage = lockImage;
            item->key = instrument.lockKey;
        }
    }

    RecordControls(scene, bar);

    // Built before the screens: the popup exists.
    ui::PopupManager* popups = parts.popupManager;
    CanvasGroup* effects = parts.effects;
    IconButton(scene, bar, "Effects", EFFECTS_X, "images/ui/icon-fx",
               [popups, effects] { popups->Show(effects); });
}

void StringViews(GameParts& parts, GameObject* screen) {
    Scene& scene = parts.scene;
    GameObject* area = Place(scene, "Strings", screen, 0, STRINGS_Y, STRINGS_W, STRINGS_H);
    auto* vgl = area->AddComponent<VerticalLayoutGroup>();
    vgl->spacing = Guitar::Strings::SPACING;
    vgl->childAlignment = TextAnchor::MiddleLeft;
    vgl->childControlWidth = true;
    vgl->childForceExpandWidth = true;
    vgl->childControlHeight = false;
    vgl->childForceExpandHeight = false;

    auto* pictures = area->AddComponent<StringPictures>();
    pictures->wound = Picture("images/strings/wound");
    pictures->plain = Picture("images/strings/plain");
    pictures->bass = Picture("images/strings/bass");

    std::vector<GStrings::String*> views;
    for (int i = 0; i < 6; ++i) {
        GameObject* view =
            Place(scene, "String" + std::to_string(i), area, 0, 0, STRINGS_W, STRING_H);
        // The touch area: the whole 80-unit band, invisible.
        AddImage(view, "", {}, CLEAR);
        GameObject* picture = Place(scene, "Picture", view, 0, (STRING_H - 24) / 2, STRINGS_W, 24);
        Image* image = AddImage(picture, i < 3 ? "images/strings/wound" : "images/strings/plain");
        image->raycastTarget = false;
        auto* string = view->AddComponent<GStrings::String>();
        string->idx = i;
        string->image = image;
        views.push_back(string);
        pictures->pictures.push_back(image);
    }
    area->AddComponent<Guitar::Strings>(std::move(views));
}

// The song modes' track over the strings: the now line, the strip with its
// pool of dots (made here once: the engine re-targets them on every song
// load and never makes or destroys one), the engine that slides the strip,
// and the Melody mode beside it.
void TrackStrip(GameParts& parts, GameObject* screen) {
    Scene& scene = parts.scene;
    GameObject* area = Place(scene, "Track", screen, 0, STRINGS_Y, 1280, STRINGS_H);
    // First on the object: in the Chords mode the engine is never woken.
    area->AddComponent<SongModesView>();

    GameObject* line =
        Place(scene, "NowLine", area, NOW_X - NOW_LINE_W / 2, 0, NOW_LINE_W, STRINGS_H);
    AddImage(line, "", {}, AMBER.WithAlpha(0.8f))->raycastTarget = false;

    // The strip's anchor is the now point; the engine moves its pivot, so
    // the point of the song now playing stays on the line.
    auto* strip = scene.CreateObject("Strip", area)->AddComponent<RectTransform>();
    strip->SetAnchors({NOW_X / 1280, 0.5f}, {NOW_X / 1280, 0.5f});
    strip->SetPivot({1, 0.5f});
    strip->SetSizeDelta({0, STRINGS_H});
    strip->SetAnchoredPosition({0, 0});

    auto defaultDot = Picture("images/ui/dot");
    auto playedDot = Picture("images/ui/dot-played");
    std::vector<playalong::Dot*> pool;
    pool.reserve(catalog::Tracks::MAX_SONG_NOTES);
    for (std::size_t i = 0; i < catalog::Tracks::MAX_SONG_NOTES; ++i) {
        GameObject* object = scene.CreateObject("Dot" + std::to_string(i), &strip->gameObject());
        // Anchored at the strip's right edge. The engine puts the dot's
        // pivot on its string view's y, the top of that string's 80-unit
        // band: a band-high dot with its pivot on top holds the picture on
        // the string itself.
        auto* rect = object->AddComponent<RectTransform>();
        rect->SetAnchors({1, 0.5f}, {1, 0.5f});
        rect->SetPivot({0.5f, 1});
        rect->SetSizeDelta({DOT, STRING_H});
        // The picture centred, so a dot that disappears shrinks in place.
        GameObject* picture = scene.CreateObject("Image", object);
        auto* pictureRect = picture->AddComponent<RectTransform>();
        pictureRect->SetSizeDelta({DOT, DOT});
        Image* image = picture->AddComponent<Image>();
        image->sprite = defaultDot;
        image->raycastTarget = false;
        auto* dot = object->AddComponent<playalong::Dot>();
        dot->image = image;
        // The note's name on the bead, shown when the player asks for it.
        GameObject* name = Fill(scene, "Name", picture);
        dot->name = AddText(name, "", {.size = 15, .bold = true, .color = STAGE, .wrap = false});
        dot->name->raycastTarget = false;
        name->SetActive(false);
        object->SetActive(false);
        pool.push_back(dot);
    }

    auto* engine = area->AddComponent<playalong::PlayEngine>();
    engine->sample2pixel = SAMPLE2PIXEL;
    engine->trackRect = strip;
    engine->dotDefaultSprite = defaultDot;
    engine->dotPlaySprite = playedDot;
    engine->pool = std::move(pool);
    // The clock counts frames of the mixer the game's voices play through.
    engine->outputMixer = &AudioMixer::Main();
    // Leaving a song mode ends what was being recorded in it.
    engine->clearRecording = [] { recording::Recorder::Clear(); };

    scene.CreateObject("Melody", screen)->AddComponent<playalong::MelodyMode>();
}

// The Song mode: its controller, the backing clip's source (a root of its
// own, so that it plays its leaving fade out after the screen has gone), the
// countdown and its hint.
void SongMode(GameParts& parts, GameObject* screen) {
    Scene& scene = parts.scene;
    auto* backing = scene.CreateObject("Backing")->AddComponent<AudioSource>();
    backing->SetOutputGroup(AudioGroup::Pad);

    auto* mode = scene.CreateObject("Song2", screen)->AddComponent<playalong::Song2Mode>();
    mode->audio = backing;
    mode->playGainLevel = SONG_GAIN_LEVEL;
    mode->fade = DOT_FADE;

    // The hint first: the countdown's creation switches it off.
    GameObject* hint = Place(scene, "Hint", screen, HINT_X, HINT_Y, HINT_W, HINT_H);
    AddImage(hint, "images/ui/button-dark", {24, 24, 24, 24})->raycastTarget = false;
    GameObject* hintLabel = Place(scene, "Label", hint, 24, 8, HINT_W - 48, HINT_H - 16);
    Text* hintText = AddText(hintLabel, "", {.size = 30, .bold = true});
    hintText->raycastTarget = false;

    GameObject* view = Place(scene, "Countdown", screen, NOW_X / 2 - COUNT / 2,
                             STRINGS_Y + (STRINGS_H - COUNT) / 2, COUNT, COUNT);
    GameObject* number = Place(scene, "Text", view, 0, 0, COUNT, COUNT);
    // Pivot in the middle: each number grows about its centre.
    auto* numberRect = number->GetComponent<RectTransform>();
    numberRect->SetPivot({0.5f, 0.5f});
    numberRect->SetAnchoredPosition({COUNT / 2, -COUNT / 2});
    Text* count = AddText(number, "", {.size = 160, .bold = true, .color = AMBER, .wrap = false});
    count->raycastTarget = false;
    auto* counter = view->AddComponent<playalong::Downcounter>();
    counter->text = count;
    counter->tutorial = hintText;
    counter->tutorialView = hint;
    counter->en = "Keep a string sounding to let its notes through: tap it again and again.";
    counter->ru =
        "Чтобы ноты струны звучали, не давайте ей затихнуть: касайтесь её снова и "
        "снова.";
}

// The chords a fresh install unlocks; every other chord gets a lock badge.
bool FreeChord(const std::string& chord) {
    const std::vector<std::string> free = catalog::XPrefs::freeChords();
    return std::find(free.begin(), free.end(), chord) != free.end();
}

// The badge over a locked chord button: the button dimmed, a lock in its
// corner; a tap on it offers the video that unlocks the chord.
void LockBadge(Scene& scene, GameObject* chordButton) {
    GameObject* badge = Fill(scene, Guitar::Chords::LOCK_BUTTON, chordButton);
    AddButton(badge, AddImage(badge, "", {}, Color{0.02f, 0.03f, 0.05f, 0.6f}), {});
    GameObject* icon = Place(scene, "Icon", badge, CHORD_W - 30, 4, 26, 26);
    AddImage(icon, "images/ui/icon-lock")->raycastTarget = false;
}

// One panel of chord buttons in two columns, scrolling when they do not fit.
std::vector<Button*> ChordPanel(Scene& scene, GameObject* chords, const char* name,
                                const std::vector<Guitar::Chord::Composition>& shapes,
                                const std::shared_ptr<Sprite>& unselected) {
    GameObject* panel = Place(scene, name, chords, 0, 0, PANEL_W, STRINGS_H);
    // The panel's plate takes the drags between the buttons.
    AddImage(panel, "", {}, Color{0.04f, 0.05f, 0.08f, 0.55f});

    std::vector<const Guitar::Chord::Composition*> listed;
    for (const auto& shape : shapes) {
        if (shape.name != Guitar::Chords::NONE) listed.push_back(&shape);
    }
    const int rows = static_cast<int>((listed.size() + 1) / 2);
    const float height = CHORD_GAP + static_cast<float>(rows) * (CHORD_H + CHORD_GAP);

    auto* content = scene.CreateObject("Content", panel)->AddComponent<RectTransform>();
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, std::max(height, STRINGS_H)});
    content->SetAnchoredPosition({0, 0});

    auto* scroll = panel->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->vertical = true;
    scroll->content = content;

    std::vector<Button*> buttons;
    const float left = (PANEL_W - 2 * CHORD_W - CHORD_GAP) / 2;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const float x = left + static_cast<float>(i % 2) * (CHORD_W + CHORD_GAP);
        const float y = CHORD_GAP + static_cast<float>(i / 2) * (CHORD_H + CHORD_GAP);
        GameObject* object =
            Place(scene, listed[i]->name, &content->gameObject(), x, y, CHORD_W, CHORD_H);
        Image* face = AddImage(object, "", {});
        face->sprite = unselected;
        face->type = Image::Type::Sliced;
        Button* button = AddButton(object, face, {});
        GameObject* text = Fill(scene, Guitar::Chords::CHORD_TEXT, object);
        AddText(text, Label(listed[i]->name), {.size = 28, .bold = true, .wrap = false});
        if (!FreeChord(listed[i]->name)) LockBadge(scene, object);
        buttons.push_back(button);
    }
    return buttons;
}

void ChordPanels(GameParts& parts, GameObject* screen) {
    Scene& scene = parts.scene;
    GameObject* chords = Place(scene, "Chords", screen, PANEL_X, STRINGS_Y, PANEL_W, STRINGS_H);
    parts.ui->chords = chords;

    auto six = Guitar::Chord::LoadAsset(Guitar::Chord::SIX_ASSET, Guitar::Chord::SIX_STRINGS);
    auto four = Guitar::Chord::LoadAsset(Guitar::Chord::FOUR_ASSET, Guitar::Chord::FOUR_STRINGS);

    auto selected = Picture("images/ui/chord-selected", CHORD_BORDER);
    auto unselected = Picture("images/ui/chord-unselected", CHORD_BORDER);
    std::vector<Button*> buttons6 = ChordPanel(scene, chords, "Chord6", six, unselected);
    std::vector<Button*> buttons4 = ChordPanel(scene, chords, "Chord4", four, unselected);

    auto* shapes = chords->AddComponent<Guitar::Chord>(std::move(six), std::move(four));
    shapes->dict6Asset.clear();
    shapes->dict4Asset.clear();

    auto* controller = chords->AddComponent<Guitar::Chords>();
    controller->chords = shapes;
    controller->chord6Obj = chords->Child("Chord6");
    controller->chord4Obj = chords->Child("Chord4");
    controller->SelectChord = selected;
    controller->UnselectChord = unselected;
    controller->Chord6Buttons = std::move(buttons6);
    controller->Chord4Buttons = std::move(buttons4);
    controller->chord4Obj->SetActive(false);
}

}  // namespace

void BuildGameScreen(GameParts& parts) {
    Scene& scene = parts.scene;
    GameObject* game = Place(scene, "Game", parts.screens, 0, 0, 1280, 720);
    parts.ui->gameCanvasGroup = game->AddComponent<CanvasGroup>();

    Image* background = AddImage(Fill(scene, "Background", game), "");
    background->raycastTarget = false;
    parts.background = background;
    parts.ui->background = background;

    StringViews(parts, game);
    TrackStrip(parts, game);
    SongMode(parts, game);
    ChordPanels(parts, game);
    TopBar(parts, game);

    game->SetActive(false);
}

}  // namespace scenes
