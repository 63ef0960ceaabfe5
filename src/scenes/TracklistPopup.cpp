// The track list of the song modes, on the popups' canvas: a title, the
// rows of the instrument and mode in a scroll view with its scrollbar, and
// the confirm button. It comes and goes through the popup fader over the
// blurred game screen; the track list controller (on the canvas object,
// always active) shows it whenever the play screen opens in a song mode.
//
//   Popups                              the canvas, with Tracklist
//   Popups/Tracklist                    the popup (Tracklist.go), y 0–660
//   Popups/Tracklist/Dimmer             the shade over the game; takes the touches
//   Popups/Tracklist/Panel              the panel                x 340–940, y 40–640
//   Popups/Tracklist/Panel/Title        the title
//   Popups/Tracklist/Panel/LeftOut      own song files left out (Tracklist.leftOutText)
//   Popups/Tracklist/Panel/List         the scroll view         x 372–852, y 136–528
//   …/List/Content                      the rows, stacked (Tracklist.trackParent)
//   …/List/Content/Row                  the row template, inactive: a button with
//                                       MelodyItem and LockedItem, 480 × 64
//   …/List/Content/Row/Icon             the row's state: locked, selected, idle
//   …/List/Content/Row/Name             the track's name
//   …/List/Content/Row0, Row1, …        the rows, made from the template
//   Popups/Tracklist/Panel/Scrollbar    the list's scrollbar      48 wide
//   Popups/Tracklist/Panel/OK           → Tracklist.OK, then closes  240 × 72
#include "catalog/LockedItem.h"
#include "catalog/MelodyItem.h"
#include "catalog/Tracklist.h"
#include "localization/LocalizeText.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "scenes/SceneBuild.h"
#include "scenes/SceneComponents.h"
#include "scenes/ScreenParts.h"
#include "ui/PopupManager.h"

namespace scenes {

namespace {

using namespace platform;

constexpr float PANEL_X = 340, PANEL_Y = 40, PANEL_W = 600, PANEL_H = 600;
constexpr float LIST_X = 32, LIST_Y = 96, LIST_W = 480, LIST_H = 392;
constexpr float ROW_H = 64, ROW_GAP = 8;
constexpr float ICON = 40;
constexpr float BAR_W = MIN_TOUCH, HANDLE_W = 20;
constexpr float OK_W = 240, OK_H = 72;

static_assert(ROW_H >= MIN_TOUCH);

// The row template: a dark plate that is the row's button, its icon on the
// left and the track's name beside it. Inactive: the list clones it.
GameObject* RowTemplate(Scene& scene, GameObject* content) {
    GameObject* row = Place(scene, "Row", content, 0, 0, LIST_W, ROW_H);
    // The row's own button: its tap is the LockedItem's or the row's, each
    // with its own click, so the button has no scene actions.
    auto* button = row->AddComponent<Button>();
    button->targetGraphic = AddImage(row, "images/ui/button-dark", {24, 24, 24, 24});

    GameObject* icon = Place(scene, "Icon", row, 16, (ROW_H - ICON) / 2, ICON, ICON);
    Image* iconImage = AddImage(icon, "images/ui/track-idle");
    iconImage->raycastTarget = false;

    const float nameX = 16 + ICON + 16;
    GameObject* name = Place(scene, "Name", row, nameX, 0, LIST_W - nameX - 16, ROW_H);
    Text* nameText =
        AddText(name, "", {.size = 26, .alignment = TextAnchor::MiddleLeft, .wrap = false});
    nameText->raycastTarget = false;

    auto* item = row->AddComponent<catalog::MelodyItem>();
    item->button = button;
    item->iconImage = iconImage;
    item->nameText = nameText;
    row->AddComponent<catalog::LockedItem>();

    row->SetActive(false);
    return row;
}

}  // namespace

void BuildTracklistPopup(GameParts& parts) {
    Scene& scene = parts.scene;
    GameObject* popup = Place(scene, "Tracklist", parts.popups, 0, 0, 1280, BANNER_TOP);
    auto* group = popup->AddComponent<CanvasGroup>();
    parts.tracklist = group;

    // The shade keeps touches from the screen below: a track is confirmed
    // with OK.
    AddImage(Fill(scene, "Dimmer", popup), "", {}, Color{0.0f, 0.0f, 0.0f, 0.35f});

    GameObject* panel = Place(scene, "Panel", popup, PANEL_X, PANEL_Y, PANEL_W, PANEL_H);
    // Each time the popup opens the panel drops into place, taking touches as it goes.
    SlideIn(panel, nullptr, {0, -PANEL_DROP}, PANEL_DROP_SECONDS);
    AddImage(panel, "images/ui/popup", {40, 40, 40, 40});

    GameObject* title = Place(scene, "Title", panel, 40, 24, PANEL_W - 80, 64);
    AddText(title, "TRACKS", {.size = 36, .bold = true, .alignment = TextAnchor::MiddleLeft});
    title->AddComponent<localization::LocalizeText>()->ru = "ТРЕКИ";
    GameObject* leftOut = Place(scene, "LeftOut", panel, PANEL_W / 2, 24, PANEL_W / 2 - 40, 64);
    Text* leftOutText =
        AddText(leftOut, "", {.size = 20, .alignment = TextAnchor::MiddleRight, .wrap = false});
    leftOutText->raycastTarget = false;

    // The scroll view: its own rect is the viewport, its clear plate takes
    // the drags between the rows.
    GameObject* list = Place(scene, "List", panel, LIST_X, LIST_Y, LIST_W, LIST_H);
    AddImage(list, "", {}, CLEAR);
    auto* content = scene.CreateObject("Content", list)->AddComponent<RectTransform>();
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, LIST_H});
    content->SetAnchoredPosition({0, 0});
    auto* stack = content->gameObject().AddComponent<VerticalLayoutGroup>();
    stack->spacing = ROW_GAP;
    stack->childControlWidth = true;
    stack->childForceExpandWidth = true;
    stack->childControlHeight = false;
    stack->childForceExpandHeight = false;
    auto* height = content->gameObject().AddComponent<ContentHeight>();
    height->spacing = ROW_GAP;
    height->minHeight = LIST_H;
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->vertical = true;
    scroll->content = content;

    // The scrollbar beside the list: value 1 is the top.
    GameObject* bar = Place(scene, "Scrollbar", panel, LIST_X + LIST_W + 8, LIST_Y, BAR_W, LIST_H);
    AddImage(Place(scene, "Track", bar, (BAR_W - 12) / 2, 0, 12, LIST_H), "images/ui/slider-track",
             {6, 6, 6, 6})
        ->raycastTarget = false;
    AddImage(bar, "", {}, CLEAR);
    // The whole bar takes the touches; the handle is a pill on the track.
    GameObject* area =
        Place(scene, "SlidingArea", bar, (BAR_W - HANDLE_W) / 2, 0, HANDLE_W, LIST_H);
    GameObject* handle = Fill(scene, "Handle", area);
    auto* scrollbar = bar->AddComponent<Scrollbar>();
    scrollbar->handleRect = handle->GetComponent<RectTransform>();
    scrollbar->targetGraphic = AddImage(handle, "images/ui/slider-fill", {10, 10, 10, 10});
    scrollbar->direction = Scrollbar::Direction::BottomToTop;
    scroll->SetVerticalScrollbar(scrollbar);

    auto* tracklist = parts.popups->AddComponent<catalog::Tracklist>();
    tracklist->go = popup;
    tracklist->scrollRect = scroll;
    tracklist->scrollbar = scrollbar;
    tracklist->trackTemplate = RowTemplate(scene, &content->gameObject());
    tracklist->trackParent = content;
    tracklist->tracks = catalog::Tracks::Load();
    tracklist->listOwnSongs = true;
    tracklist->leftOutText = leftOutText;
    tracklist->_locked = Picture("images/ui/track-locked");
    tracklist->_selected = Picture("images/ui/track-selected");
    tracklist->_idle = Picture("images/ui/track-idle");

    ui::PopupManager* popupManager = parts.popupManager;
    GameObject* ok =
        Place(scene, "OK", panel, (PANEL_W - OK_W) / 2, PANEL_H - OK_H - 32, OK_W, OK_H);
    AddButton(ok, AddImage(ok, "images/ui/button", {24, 24, 24, 24}),
              [tracklist, popupManager, group] {
                  tracklist->OK();
                  popupManager->Hide(group);
              });
    AddLabel(ok, "OK", {.size = 30, .bold = true});

    popup->SetActive(false);
}

}  // namespace scenes
