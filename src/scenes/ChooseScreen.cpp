// The choose screen: three mode cards in a column, a line beside each saying
// what the mode is, back and apply.
//
//   Canvas/Choose                  the screen (UI.chooseCanvasGroup)
//   Canvas/Choose/Back             → UI.btnBack2                64 × 64 top left
//   Canvas/Choose/Heading          "CHOOSE A MODE"
//   Canvas/Choose/Chords           ModeTweenButton → UI.SetChords (chosen at start)
//   Canvas/Choose/Melody           ModeTweenButton → UI.SetMelody
//   Canvas/Choose/Song             SongTweenGroupButton → UI.SetSong
//   Canvas/Choose/<mode>/Card      its movePart (picture and title)
//   Canvas/Choose/<mode>Line       the line beside it
//   Canvas/Choose/Apply            → UI.applyChoose              200 × 80 bottom right
//
// A chords or melody card rests 40 to the left, faded, and slides to +10 when
// chosen; the song card rests in place, faded, and rises by 40 when chosen,
// so its slot sits lower than the others'.
//
// Each time the screen is shown the heading drops in, the three mode buttons
// slide in from the left one after another and their lines fade in. While a
// button slides, its plate takes no touches but its card does, so a press on
// a card that is still on its way counts.
#include <string>

#include "localization/LocalizeText.h"
#include "platform/ui/CanvasGroup.h"
#include "scenes/SceneBuild.h"
#include "scenes/ScreenParts.h"
#include "ui/ModeTweenButton.h"
#include "ui/SongTweenGroupButton.h"
#include "ui/TweenGroupButton.h"
#include "ui/UI.h"

namespace scenes {

namespace {

using namespace platform;

constexpr Sprite::Border BUTTON_BORDER{24, 24, 24, 24};
constexpr float CARD_W = 300;
constexpr float CARD_H = 120;
// Where a chosen card of the first two sits (the button's x + 10), and the
// song card's lower slot.
constexpr float MODE_X = 160;
constexpr float SONG_X = 170;
constexpr float SONG_Y = 470;

struct ModeCard {
    const char* name;
    const char* picture;
    const char* title;
    const char* titleRu;
    const char* line;
    const char* lineRu;
};

constexpr ModeCard CHORDS{"Chords",
                          "images/ui/mode-chords",
                          "CHORDS",
                          "АККОРДЫ",
                          "Pick a chord on the panel and strum the strings.",
                          "Выбери аккорд на панели и проведи по струнам."};
constexpr ModeCard MELODY{"Melody",
                          "images/ui/mode-melody",
                          "MELODY",
                          "МЕЛОДИЯ",
                          "Play a tune note by note: the song waits for you.",
                          "Сыграй мелодию нота за нотой: песня ждёт тебя."};
constexpr ModeCard SONG{"Song",
                        "images/ui/mode-song",
                        "SONG",
                        "ПЕСНЯ",
                        "Play along with the band: keep touching a string to hear its part.",
                        "Играй вместе с группой: держи палец на струне, чтобы слышать её партию."};

Text* Localized(GameObject* object, const char* text, const char* ru, const TextStyle& style) {
    Text* label = AddText(object, text, style);
    object->AddComponent<localization::LocalizeText>()->ru = ru;
    return label;
}

// The card (the movePart) of a mode button at x, y: its picture with the
// title on the right two thirds.
GameObject* Card(Scene& scene, GameObject* button, const ModeCard& mode) {
    GameObject* card = Place(scene, "Card", button, 0, 0, CARD_W, CARD_H);
    AddImage(card, mode.picture);
    GameObject* title = Place(scene, "Title", card, 104, 0, CARD_W - 116, CARD_H);
    Localized(title, mode.title, mode.titleRu,
              {.size = 32, .bold = true, .alignment = TextAnchor::MiddleLeft, .wrap = false});
    return card;
}

// The button's own graphic: an invisible plate over its slot that takes the
// touches between the card's moves.
GameObject* ModeButton(Scene& scene, GameObject* screen, const ModeCard& mode, float x, float y) {
    GameObject* button = Place(scene, mode.name, screen, x, y, CARD_W, CARD_H);
    AddImage(button, "", {}, CLEAR);
    return button;
}

void Line(Scene& scene, GameObject* screen, const ModeCard& mode, float y) {
    GameObject* line = Place(scene, std::string(mode.name) + "Line", screen, 520, y, 700, CARD_H);
    Localized(line, mode.line, mode.lineRu, {.size = 26, .alignment = TextAnchor::MiddleLeft});
}

constexpr float ENTRANCE = 0.35f;

template <class Action>
void Wire(GameObject* object, ui::TweenGroupButton* radio, Action action) {
    AddButton(object, object->GetComponent<Image>(), [radio, action] {
        radio->Click();
        action();
    });
}

}  // namespace

void BuildChoose(GameParts& parts) {
    Scene& scene = parts.scene;
    ui::UI* ui = parts.ui;

    GameObject* choose = Place(scene, "Choose", parts.screens, 0, 0, 1280, 720);
    ui->chooseCanvasGroup = choose->AddComponent<CanvasGroup>();
    choose->SetActive(false);

    AddImage(Fill(scene, "Backdrop", choose), "images/backgrounds/acoustic-casual", {},
             Color{0.25f, 0.25f, 0.27f, 1.0f})
        ->raycastTarget = false;

    GameObject* back = Place(scene, "Back", choose, 16, 16, 64, 64);
    AddButton(back, AddImage(back, "images/ui/icon-back"), [ui] { ui->btnBack2(); });

    Text* heading = Localized(Place(scene, "Heading", choose, 240, 28, 800, 80), "CHOOSE A MODE",
                              "ВЫБЕРИ РЕЖИМ", {.size = 44, .bold = true});
    Entrance(choose);
    SlideIn(choose, heading, {0, -40}, ENTRANCE);
    FadeIn(choose, heading, ENTRANCE);
    // The cards one after another: each slide a little longer.
    float slide = ENTRANCE - 0.1f;
    auto enter = [&](GameObject* button, const ModeCard& mode) {
        SlideIn(choose, button->GetComponent<RectTransform>(), {-80, 0}, slide, ui::AddType::Join);
        FadeIn(choose, choose->Child(std::string(mode.name) + "Line")->GetComponent<Text>(), slide);
        slide += 0.05f;
    };

    // Chords and melody: the card slides along x (rest −40, chosen +10).
    const std::pair<const ModeCard*, float> slides[] = {{&CHORDS, 150.0f}, {&MELODY, 300.0f}};
    for (const auto& [mode, y] : slides) {
        GameObject* object = ModeButton(scene, choose, *mode, MODE_X, y);
        auto* radio = object->AddComponent<ui::ModeTweenButton>();
        GameObject* card = Card(scene, object, *mode);
        radio->movePart = card->GetComponent<RectTransform>();
        radio->movePart->SetAnchoredPosition({-40, 0});
        // Resting faded whole, like the song card under its canvas group.
        card->GetComponent<Image>()->color.a = ui::TweenGroupButton::alpha;
        card->Child("Title")->GetComponent<Text>()->color.a = ui::TweenGroupButton::alpha;
        Line(scene, choose, *mode, y);
        enter(object, *mode);
        if (mode == &CHORDS) {
            radio->isDefault = true;
            Wire(object, radio, [ui] { ui->SetChords(); });
        } else {
            Wire(object, radio, [ui] { ui->SetMelody(); });
        }
    }

    // Song: the card (with a canvas group) rises by 40 when chosen.
    GameObject* song = ModeButton(scene, choose, SONG, SONG_X, SONG_Y);
    auto* songRadio = song->AddComponent<ui::SongTweenGroupButton>();
    GameObject* songCard = Card(scene, song, SONG);
    songCard->AddComponent<CanvasGroup>()->alpha = ui::TweenGroupButton::alpha;
    songRadio->movePart = songCard->GetComponent<RectTransform>();
    Line(scene, choose, SONG, SONG_Y - 20);
    enter(song, SONG);
    Wire(song, songRadio, [ui] { ui->SetSong(); });

    GameObject* apply = Place(scene, "Apply", choose, 1056, 560, 200, 80);
    AddButton(apply, AddImage(apply, "images/ui/icon-apply", BUTTON_BORDER),
              [ui] { ui->applyChoose(); });
    GameObject* go = Place(scene, "Label", apply, 16, 0, 124, 80);
    Localized(go, "GO", "ВПЕРЁД", {.size = 30, .bold = true, .color = STAGE, .wrap = false});
}

}  // namespace scenes
