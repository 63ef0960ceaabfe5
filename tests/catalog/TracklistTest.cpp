// The track list on a small scene of its own: its popup with a row
// template, a catalog made here, and the hub's values driven by hand. Which
// rows show for each instrument and mode, which one is selected, how taps
// move the selection, and, with the ad manager over the local ads SDK, a
// locked row unlocked by a video for good.
#include "catalog/Tracklist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalog/CatalogFixture.h"
#include "catalog/LockedItem.h"
#include "catalog/MelodyItem.h"
#include "catalog/XPrefs.h"
#include "hub/GameState.h"
#include "hub/Play.h"
#include "platform/app/Application.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Sprite.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"

namespace {

using catalog::MelodyItem;
using catalog::Tracklist;
using platform::GameObject;
using platform::PlayerPrefs;
using GS = Guitar::GameState;
using Mode = GS::Mode;
using Instrument = GS::Guitar;

std::shared_ptr<Guitar::Track> Entry(const std::string& name, int index, bool free,
                                     bool backing = false) {
    auto track = std::make_shared<Guitar::Track>();
    track->name = name;
    track->index = index;
    track->unlocked = free;
    track->lockKey = name;
    if (backing) {
        track->clip = platform::AudioClip::FromSamples(name, 1, 44100, std::vector<float>(64));
    }
    return track;
}

// Out of index order on purpose; "Minuet" and "Elize" share an index and
// keep this order. Only "Ode" and "Low" are free.
catalog::Tracks Catalog() {
    catalog::Tracks tracks;
    tracks.guitarTracks = {Entry("Minuet", 2, false), Entry("Ode", 0, true),
                           Entry("Blues band", 1, false, true), Entry("Elize", 2, false),
                           Entry("Blues", 5, false, true)};
    tracks.bassTracks = {Entry("Bass Lesson 1", 1, false, true), Entry("Low", 0, true)};
    return tracks;
}

std::shared_ptr<platform::Sprite> Dot() {
    return platform::Sprite::FromImage(platform::Bitmap(1, 1));
}

// Builds the list's objects the way the game scene does, at a smaller size.
class ListScene {
  public:
    void Build(platform::Scene& scene, catalog::Tracks tracks) {
        popup = scene.CreateObject("List");
        popup->AddComponent<platform::RectTransform>();
        group = popup->AddComponent<platform::CanvasGroup>();
        GameObject* view = scene.CreateObject("View", popup);
        view->AddComponent<platform::RectTransform>();
        auto* content =
            scene.CreateObject("Content", view)->AddComponent<platform::RectTransform>();
        auto* scroll = view->AddComponent<platform::ScrollRect>();
        scroll->content = content;
        GameObject* bar = scene.CreateObject("Bar", popup);
        bar->AddComponent<platform::RectTransform>();
        auto* scrollbar = bar->AddComponent<platform::Scrollbar>();

        GameObject* row = scene.CreateObject("Row", &content->gameObject());
        row->AddComponent<platform::RectTransform>();
        auto* item = row->AddComponent<MelodyItem>();
        item->button = row->AddComponent<platform::Button>();
        GameObject* icon = scene.CreateObject("Icon", row);
        item->iconImage = icon->AddComponent<platform::Image>();
        GameObject* name = scene.CreateObject("Name", row);
        item->nameText = name->AddComponent<platform::Text>();
        row->AddComponent<catalog::LockedItem>();
        row->SetActive(false);

        // Configured before its creation, as a scene does; its object stays
        // active, the popup starts shut.
        GameObject* controller = scene.CreateObject("Controller");
        controller->SetActive(false);
        list = controller->AddComponent<Tracklist>();
        list->go = popup;
        list->scrollRect = scroll;
        list->scrollbar = scrollbar;
        list->trackTemplate = row;
        list->trackParent = content;
        list->tracks = std::move(tracks);
        list->_locked = locked;
        list->_selected = selected;
        list->_idle = idle;
        popup->SetActive(false);
        controller->SetActive(true);
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (MelodyItem* row : list->melodyItemList) names.push_back(row->nameText->text);
        return names;
    }
    MelodyItem* Row(std::size_t i) const { return list->melodyItemList.at(i); }
    // "locked", "selected" or "idle" for each row.
    std::vector<std::string> Icons() const {
        std::vector<std::string> icons;
        for (MelodyItem* row : list->melodyItemList) {
            const auto& sprite = row->iconImage->sprite;
            icons.push_back(sprite == locked     ? "locked"
                            : sprite == selected ? "selected"
                            : sprite == idle     ? "idle"
                                                 : "?");
        }
        return icons;
    }

    std::shared_ptr<platform::Sprite> locked = Dot();
    std::shared_ptr<platform::Sprite> selected = Dot();
    std::shared_ptr<platform::Sprite> idle = Dot();
    GameObject* popup = nullptr;
    platform::CanvasGroup* group = nullptr;
    Tracklist* list = nullptr;
};

// Counts the play-along resets the list asks for, and the restarts
// published after them.
struct Resets {
    int inits = 0;
    int restarts = 0;
    platform::Subscription re;

    void Listen() {
        playalong::Play::initHandler = [this](const std::function<void()>& action) {
            ++inits;
            if (action) action();
        };
        re = playalong::Play::re.Subscribe([this] { ++restarts; });
    }
};

class TracklistTest : public catalogtest::CatalogFixture {
  protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        MakePopupManager();
        MakePopup();
        scene.Build(Scene(), Catalog());
        resets.Listen();
    }
    void TearDown() override {
        resets.re.Dispose();
        CatalogFixture::TearDown();
    }

    // Choose screen to play screen with that instrument and mode, as the
    // screens set them; the hub's own reset of the instrument on entering
    // the play screen is not here.
    void Open(Instrument instrument, Mode mode) {
        GS::scene.Set(GS::Scene::Select);
        GS::mode.Set(mode);
        GS::guitar.Set(instrument);
        GS::scene.Set(GS::Scene::Play);
        Run(0.3);
    }

    ListScene scene;
    Resets resets;
};

TEST_F(TracklistTest, TheRowsAreTheTracksOfTheInstrumentAndModeInIndexOrder) {
    struct Case {
        Instrument instrument;
        Mode mode;
        std::vector<std::string> names;
        std::vector<std::string> icons;
    };
    const Case cases[] = {
        {Instrument::Acoustic,
         Mode::Melody,
         {"Ode", "Minuet", "Elize"},
         {"selected", "locked", "locked"}},
        {Instrument::Rock,
         Mode::Melody,
         {"Ode", "Minuet", "Elize"},
         {"selected", "locked", "locked"}},
        {Instrument::Electro, Mode::Song2, {"Blues band", "Blues"}, {"locked", "locked"}},
        {Instrument::Bass, Mode::Melody, {"Low", "Bass Lesson 1"}, {"selected", "locked"}},
        {Instrument::Bass, Mode::Song2, {"Low", "Bass Lesson 1"}, {"selected", "locked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("instrument " + std::to_string(static_cast<int>(c.instrument)) + ", mode " +
                     std::to_string(static_cast<int>(c.mode)));
        TearDown();
        SetUp();
        Open(c.instrument, c.mode);
        EXPECT_EQ(scene.Names(), c.names);
        EXPECT_EQ(scene.Icons(), c.icons);
        // The first row is the current track, locked or not; the rows are
        // named by their place.
        ASSERT_FALSE(scene.list->melodyItemList.empty());
        EXPECT_EQ(GS::track.Value(), scene.Row(0)->track);
        EXPECT_EQ(scene.Row(0)->gameObject().name(), "Row0");
        EXPECT_TRUE(scene.Row(0)->gameObject().activeSelf());
        EXPECT_TRUE(scene.popup->activeSelf());
        EXPECT_GT(resets.inits, 0);
        EXPECT_EQ(resets.restarts, resets.inits);
    }
}

TEST_F(TracklistTest, ALockedFirstRowIsStillTheCurrentTrackAndAskedForAVideo) {
    Open(Instrument::Electro, Mode::Song2);
    ASSERT_EQ(scene.Names(), (std::vector<std::string>{"Blues band", "Blues"}));
    EXPECT_EQ(GS::track.Value()->name, "Blues band");
    EXPECT_EQ(scene.Icons()[0], "locked");

    // A tap on it offers the video and selects nothing else.
    scene.Row(1)->button->Press();
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(GS::track.Value()->name, "Blues band");
    EXPECT_EQ(OnDisk("melody_Blues"), "<absent>");
}

TEST_F(TracklistTest, ATapOnAnIdleRowSelectsItAndTheSelectedOneTurnsIdle) {
    PlayerPrefs::SetInt("melody_Elize", 1);
    Open(Instrument::Acoustic, Mode::Melody);
    ASSERT_EQ(scene.Icons(), (std::vector<std::string>{"selected", "locked", "idle"}));

    scene.Row(2)->button->Press();
    EXPECT_EQ(GS::track.Value()->name, "Elize");
    EXPECT_EQ(scene.Icons(), (std::vector<std::string>{"idle", "locked", "selected"}));
    scene.Row(2)->button->Press();
    EXPECT_EQ(scene.Icons(), (std::vector<std::string>{"idle", "locked", "selected"}));
    scene.Row(0)->button->Press();
    EXPECT_EQ(GS::track.Value()->name, "Ode");
    EXPECT_EQ(scene.Icons(), (std::vector<std::string>{"selected", "locked", "idle"}));
    EXPECT_FALSE(PopupShown());
    // Every unlocked row stores its key as open, the free one's too.
    EXPECT_EQ(OnDisk("melody_Ode"), "1");
}

TEST_F(TracklistTest, AFreeTrackIsNeverLockedWhateverItsKeyHolds) {
    PlayerPrefs::SetInt("melody_Ode", 0);
    Open(Instrument::Acoustic, Mode::Melody);
    EXPECT_FALSE(scene.Row(0)->locked());
    EXPECT_EQ(scene.Icons()[0], "selected");
}

TEST_F(TracklistTest, ModeAndInstrumentChangesRebuildAndTheChordsModeHides) {
    Open(Instrument::Acoustic, Mode::Melody);
    const int resetsBefore = resets.inits;
    GS::mode.Set(Mode::Song2);
    Run(0.3);
    EXPECT_EQ(scene.Names(), (std::vector<std::string>{"Blues band", "Blues"}));
    EXPECT_EQ(GS::track.Value()->name, "Blues band");
    EXPECT_GT(resets.inits, resetsBefore);
    EXPECT_TRUE(scene.popup->activeSelf());

    GS::guitar.Set(Instrument::Bass);
    Run(0.3);
    EXPECT_EQ(scene.Names(), (std::vector<std::string>{"Low", "Bass Lesson 1"}));
    EXPECT_EQ(GS::track.Value()->name, "Low");

    // The rows of the rebuilds before are gone.
    EXPECT_EQ(scene.list->trackParent->gameObject().ChildCount(), 3);

    GS::mode.Set(Mode::Chords);
    GS::guitar.Set(Instrument::Acoustic);
    Run(0.3);
    EXPECT_EQ(scene.Names(), (std::vector<std::string>{"Low", "Bass Lesson 1"}));
    EXPECT_FALSE(scene.popup->activeSelf());
}

TEST_F(TracklistTest, TheOpeningOfThePopupAndItsConfirmArePublished) {
    int opened = 0;
    int confirmed = 0;
    platform::SubscriptionBag bag;
    bag.Add(Tracklist::onEnable.Subscribe([&] { ++opened; }));
    bag.Add(Tracklist::ok.Subscribe([&] { ++confirmed; }));
    Open(Instrument::Acoustic, Mode::Melody);
    EXPECT_EQ(opened, 1);
    scene.list->OK();
    EXPECT_EQ(confirmed, 1);
    ui::PopupManager::instance->Hide(scene.group);
    Run(0.5);
    ui::PopupManager::instance->Show(scene.group);
    EXPECT_EQ(opened, 2);
}

// Entering the play screen again selects the first row and scrolls to the
// top.
TEST_F(TracklistTest, EachEntryToThePlayScreenSelectsTheFirstRowAgain) {
    PlayerPrefs::SetInt("melody_Elize", 1);
    Open(Instrument::Acoustic, Mode::Melody);
    scene.Row(2)->button->Press();
    scene.list->scrollbar->SetValue(0.0f);
    GS::scene.Set(GS::Scene::Select);
    Run(0.3);
    EXPECT_FALSE(scene.popup->activeSelf());
    GS::scene.Set(GS::Scene::Play);
    Run(0.3);
    EXPECT_EQ(GS::track.Value()->name, "Ode");
    EXPECT_EQ(scene.Icons(), (std::vector<std::string>{"selected", "locked", "idle"}));
    EXPECT_FLOAT_EQ(scene.list->scrollbar->Value(), 1.0f);
}

// A catalog without a track for the mode: no row, and the track of the
// other list is not left selected.
TEST_F(TracklistTest, AnEmptyListSelectsNothing) {
    TearDown();
    CatalogFixture::SetUp();
    MakePopupManager();
    catalog::Tracks tracks = Catalog();
    std::erase_if(tracks.guitarTracks, [](const auto& t) { return t->clip != nullptr; });
    scene.Build(Scene(), tracks);
    resets.Listen();
    Open(Instrument::Acoustic, Mode::Melody);
    ASSERT_NE(GS::track.Value(), nullptr);
    GS::mode.Set(Mode::Song2);
    Run(0.3);
    EXPECT_TRUE(scene.list->melodyItemList.empty());
    EXPECT_EQ(GS::track.Value(), nullptr);
    EXPECT_TRUE(scene.popup->activeSelf());
}

// Own songs follow the catalog in the Melody mode only, for any instrument,
// free; a listing that arrives after the rows joins them and keeps the
// selection.
TEST_F(TracklistTest, OwnSongsFollowTheCatalogInTheMelodyModeAndKeepTheSelection) {
    const auto own = [](const std::string& name, std::size_t notes) {
        auto track = std::make_shared<Guitar::Track>();
        track->name = name;
        track->unlocked = true;
        track->ta = {1};
        return catalog::OwnSongs::Song{track, notes};
    };
    platform::Text* leftOut = scene.popup->AddComponent<platform::Text>();
    scene.list->leftOutText = leftOut;

    Open(Instrument::Acoustic, Mode::Melody);
    ASSERT_EQ(GS::track.Value()->name, "Ode");
    scene.Row(1)->button->Press();  // locked: the selection stays
    scene.list->SetOwnSongs({{own("Mine", 10), own("Big", 700)}, 2});
    Run(0.3);
    EXPECT_EQ(scene.Names(), (std::vector<std::string>{"Ode", "Minuet", "Elize", "Mine",
                                                       "Big (512 of 700 notes)"}));
    EXPECT_EQ(scene.Icons(),
              (std::vector<std::string>{"selected", "locked", "locked", "idle", "idle"}));
    EXPECT_EQ(GS::track.Value()->name, "Ode");
    EXPECT_EQ(leftOut->text, "2 files left out");

    // A tap selects an own row, and nothing of it is stored.
    scene.Row(3)->button->Press();
    EXPECT_EQ(GS::track.Value(), scene.Row(3)->track);
    EXPECT_EQ(scene.Icons()[3], "selected");
    EXPECT_EQ(OnDisk("melody_"), "<absent>");
    EXPECT_EQ(OnDisk("melody_Mine"), "<absent>");

    GS::mode.Set(Mode::Song2);
    Run(0.3);
    EXPECT_EQ(scene.Names(), (std::vector<std::string>{"Blues band", "Blues"}));
    GS::mode.Set(Mode::Melody);
    GS::guitar.Set(Instrument::Bass);
    Run(0.3);
    EXPECT_EQ(scene.Names(),
              (std::vector<std::string>{"Low", "Bass Lesson 1", "Mine", "Big (512 of 700 notes)"}));
}

// With the ad manager over the local ads SDK (its event thread runs).
class TracklistThreaded : public catalogtest::AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        scene.Build(Scene(), Catalog());
    }
    void Open() {
        GS::mode.Set(Mode::Melody);
        GS::scene.Set(GS::Scene::Play);
        Run(catalogtest::VIDEO_LOADED);
    }

    ListScene scene;
};

TEST_F(TracklistThreaded, ARowUnlockedByAVideoStaysUnlockedInTheNextRun) {
    Open();
    ASSERT_EQ(scene.Names(), (std::vector<std::string>{"Ode", "Minuet", "Elize"}));
    ASSERT_EQ(scene.Icons()[1], "locked");
    scene.Row(1)->button->Press();
    ASSERT_TRUE(PopupShown());
    popup->OK();
    Run(catalogtest::VIDEO_WATCHED);

    EXPECT_EQ(OnDisk("melody_Minuet"), "1");
    EXPECT_FALSE(catalog::XPrefs::IsTrackLocked("Minuet"));
    EXPECT_EQ(scene.Icons(), (std::vector<std::string>{"selected", "idle", "locked"}));
    EXPECT_EQ(GS::track.Value()->name, "Ode");
    scene.Row(1)->button->Press();
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(GS::track.Value()->name, "Minuet");

    // The next run: the engine and the game's values from the start, the
    // store reopened from its file, the list built anew.
    Reset();
    platform::Application::SetDataDirOverride(dir.Path());
    MakePopupManager();
    scene.Build(Scene(), Catalog());
    Open();
    EXPECT_EQ(scene.Icons(), (std::vector<std::string>{"selected", "idle", "locked"}));
    scene.Row(1)->button->Press();
    EXPECT_EQ(GS::track.Value()->name, "Minuet");
}

}  // namespace
