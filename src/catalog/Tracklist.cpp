/*
 * Turns the game's mode, scene and instrument streams into a popup's visibility and its rows.
 * OnCreate wires the streams; a rebuild runs from OnInstrumentChange through MakeAndAddToTrackList
 * to SetFirst and SelectTrack, which puts the chosen track into GS::track. Own songs arrive later
 * from a pool thread and join through SetOwnSongs. Subscriptions that capture the component live
 * in _wiring, which OnDestroy empties, while the static functions go through `instance`.
 */
#include "catalog/Tracklist.h"

#include <algorithm>
#include <string>
#include <utility>

#include "catalog/MelodyItem.h"
#include "hub/Play.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/rx/Streams.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "ui/ActivationTrigger.h"
#include "ui/PopupManager.h"
#include "ui/Shell.h"

namespace catalog {

namespace {

using GS = Guitar::GameState;

}  // namespace

// melodyItemList, ownSongs and _wiring are left out on purpose: the rows belong to the source
// list, and its subscriptions capture the source's `this`. The scene pointers are copied as they
// are, so both lists refer to the same popup.
Tracklist::Tracklist(const Tracklist& other)
    : Component(other),
      scrollbar(other.scrollbar),
      scrollRect(other.scrollRect),
      go(other.go),
      trackTemplate(other.trackTemplate),
      trackParent(other.trackParent),
      tracks(other.tracks),
      listOwnSongs(other.listOwnSongs),
      leftOutText(other.leftOutText),
      _locked(other._locked),
      _selected(other._selected),
      _idle(other._idle) {}

Tracklist::~Tracklist() {
    // A list created later may have taken over `instance`; the check leaves that one registered.
    if (instance == this) instance = nullptr;
}

std::shared_ptr<platform::Sprite> Tracklist::locked() {
    return instance ? instance->_locked : nullptr;
}

std::shared_ptr<platform::Sprite> Tracklist::selected() {
    return instance ? instance->_selected : nullptr;
}

std::shared_ptr<platform::Sprite> Tracklist::idle() {
    return instance ? instance->_idle : nullptr;
}

bool Tracklist::isEnableInMode(Mode mode) {
    return mode != Mode::Chords;
}

platform::CanvasGroup* Tracklist::Group() const {
    return go ? go->GetComponent<platform::CanvasGroup>() : nullptr;
}

void Tracklist::OnCreate() {
    instance = this;
    // The back key closes whichever list is the instance while it shows.
    ui::Shell::closeTracklist = [] {
        // Looked up at each call instead of capturing `this`, so the hook stays usable after this
        // list is gone. It returns false when no list was showing.
        Tracklist* list = instance;
        if (!list || !list->go || !list->go->activeInHierarchy()) return false;
        list->Close();
        return true;
    };

    if (go) {
        auto* trigger = go->GetComponent<ui::ActivationTrigger>();
        if (!trigger) trigger = go->AddComponent<ui::ActivationTrigger>();
        _wiring.Add(trigger->changes.Subscribe([](ui::ActivationTrigger::Change change) {
            if (change == ui::ActivationTrigger::Change::Activated) onEnable.Publish();
        }));
    }

    // Visibility: a track mode on the play screen.
    _wiring.Add(GS::mode.AsStream()
                    .Select([](Mode m) { return isEnableInMode(m); })
                    .CombineLatest(GS::scene.AsStream(),
                                   [](bool trackMode, GS::Scene scene) {
                                       // Song2 on the play screen gives true; Chords there, or
                                       // Song2 on another scene, gives false.
                                       return trackMode && scene == GS::Scene::Play;
                                   })
                    .Subscribe([this](bool show) {
                        // Fetched at each event, not kept; without a fader the popup stays as it
                        // is.
                        ui::PopupManager* fader = ui::PopupManager::instance;
                        if (!fader) return;
                        if (show) {
                            fader->Show(Group());
                        } else if (go && go->activeSelf()) {
                            fader->Hide(Group());
                        }
                    }));

    // Rebuild: the instrument with the latest track mode, while the mode
    // still is one.
    _wiring.Add(
        GS::guitar.AsStream()
            .CombineLatest(GS::mode.AsStream().Where([](Mode m) { return isEnableInMode(m); }),
                           [](GS::Guitar g, Mode m) {
                               // In Chords, m is still the last track mode, so an instrument
                               // change there produces a pair too. The Where below checks the live
                               // mode and drops it; the next change into a track mode then
                               // rebuilds with the newest instrument.
                               return std::pair{g, m};
                           })
            .Where([](const std::pair<GS::Guitar, Mode>&) { return isEnableInMode(GS::mode); })
            .Subscribe([this] { OnInstrumentChange(); }));

    if (listOwnSongs) {
        // Folders() is evaluated here, on the main thread, and only List runs on the pool.
        // ObserveOnMain brings the listing back before any row or text is touched.
        _wiring.Add(
            platform::Streams::Start(
                [folders = OwnSongs::Folders()] { return OwnSongs::List(folders); })
                .SubscribeOnPool()
                .ObserveOnMain()
                .Subscribe([this](OwnSongs::Listing listing) { SetOwnSongs(std::move(listing)); }));
    }
}

void Tracklist::SetOwnSongs(OwnSongs::Listing listing) {
    // Stored ahead of the mode check, so a listing that arrives during Song2 is used by the next
    // rebuild in Melody.
    ownSongs = std::move(listing);
    if (leftOutText) leftOutText->text = LeftOutText(ownSongs.leftOut);
    // Rows of the Melody mode are up: the own songs join them, and select
    // the first when they are the only ones.
    if (GS::mode.Value() != Mode::Melody) return;
    const bool wasEmpty = melodyItemList.empty();
    AddOwnRows();
    if (wasEmpty && !melodyItemList.empty()) SetFirst();
}

void Tracklist::AddOwnRows() {
    for (const OwnSongs::Song& song : ownSongs.songs) {
        // MakeAndAddToTrackList may add no row and does not report it. Without the size check the
        // text could land on the previous song's row, or back() be called on an empty list.
        const std::size_t before = melodyItemList.size();
        MakeAndAddToTrackList(song.track);
        if (melodyItemList.size() > before && melodyItemList.back()->nameText)
            melodyItemList.back()->nameText->text = OwnSongText(song);
    }
}

std::string Tracklist::LeftOutText(int count) {
    if (count <= 0) return {};
    const std::string n = std::to_string(count);
    if (platform::Application::SystemLanguage() == platform::Application::Language::Russian)
        return "Пропущено файлов: " + n;
    return n + (count == 1 ? " file left out" : " files left out");
}

std::string Tracklist::OwnSongText(const OwnSongs::Song& song) {
    // With the limit of 512, a song of 512 notes shows its plain name and one of 600 shows "name
    // (512 of 600 notes)".
    if (song.notes <= Tracks::MAX_SONG_NOTES) return song.track->name;
    const std::string pool = std::to_string(Tracks::MAX_SONG_NOTES);
    const std::string all = std::to_string(song.notes);
    if (platform::Application::SystemLanguage() == platform::Application::Language::Russian)
        return song.track->name + " (" + pool + " нот из " + all + ")";
    return song.track->name + " (" + pool + " of " + all + " notes)";
}

void Tracklist::OnFirstActive() {
    // The mode is read when onPlay fires, so entering the play screen in Chords leaves the current
    // track alone.
    _wiring.Add(GS::onPlay.Where([](platform::Signal) { return isEnableInMode(GS::mode); })
                    .Subscribe([this] { SetFirst(); }));
}

void Tracklist::OnDestroy() {
    // Several subscriptions capture `this` and must not fire once the component is gone.
    _wiring.DisposeAll();
    if (instance == this) instance = nullptr;
}

void Tracklist::OnInstrumentChange() {
    // Out of the layout and out of path lookups at once; freed at the end of
    // the frame.
    for (MelodyItem* row : melodyItemList) {
        row->gameObject().SetActive(false);
        platform::GameObject::Destroy(&row->gameObject());
    }
    // These are raw pointers to rows about to be freed, so they are dropped now; SelectTrack walks
    // this list.
    melodyItemList.clear();

    const bool bass = GS::guitar.Value() == GS::Guitar::Bass;
    const bool song2 = GS::mode.Value() == Mode::Song2;
    std::vector<std::shared_ptr<Guitar::Track>> shown;
    for (const auto& track : bass ? tracks.bassTracks : tracks.guitarTracks) {
        // For guitars in Melody, a track without a clip gives false == false and is kept, and one
        // with a clip gives true == false and is dropped. Song2 turns both around.
        if (bass || (track->clip != nullptr) == song2) shown.push_back(track);
    }
    // Only the local `shown` is sorted, so the catalog keeps its order. Indexes 3, 0, 3 become 0,
    // then the two 3s as they stood.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return a->index < b->index; });
    for (const auto& track : shown) MakeAndAddToTrackList(track);
    // Added after the sort, so own songs stay behind the catalog's rows whatever their index.
    if (GS::mode.Value() == Mode::Melody) AddOwnRows();

    SetFirst();
}

void Tracklist::SetFirst() {
    if (scrollbar) scrollbar->SetValue(1.0f);
    if (scrollRect) scrollRect->SetNormalizedPosition({0.0f, 1.0f});
    if (melodyItemList.empty()) {
        GS::track.Set(nullptr);
    } else {
        SelectTrack(melodyItemList.front());
    }
    // Comes after the selection, so whoever hears `re` finds GS::track already changed.
    playalong::Play::Init([] { playalong::Play::re.Publish(); });
}

void Tracklist::SelectTrack(MelodyItem* item) {
    if (!item) return;
    // Set before the instance check, so the choice takes effect even without a live list; only the
    // icons need one.
    GS::track.Set(item->track);
    if (!instance) return;
    for (MelodyItem* row : instance->melodyItemList) {
        // The earlier selection is recognised by its sprite alone, so rows with another icon keep
        // it. Clearing must precede the marking below: when the selected row is chosen again, it
        // turns idle and then selected, and the reverse order would leave it idle.
        if (row->iconImage && row->iconImage->sprite == selected()) {
            row->iconImage->sprite = idle();
            break;
        }
    }
    if (item->iconImage) item->iconImage->sprite = selected();
}

void Tracklist::OK() {
    ok.Publish();
}

void Tracklist::Close() {
    if (!go) return;
    ui::PopupManager* fader = ui::PopupManager::instance;
    // A popup without a CanvasGroup has nothing to fade, so it is deactivated directly as well.
    if (fader && Group()) {
        fader->Hide(Group());
    } else {
        go->SetActive(false);
    }
}

void Tracklist::MakeAndAddToTrackList(const std::shared_ptr<Guitar::Track>& track) {
    if (!trackTemplate) {
        platform::Log::Error("track list \"" + gameObject().Path() +
                             "\": no row template, so no row for \"" + track->name + "\"");
        return;
    }
    platform::GameObject* parent = trackParent ? &trackParent->gameObject() : nullptr;
    platform::GameObject* row = trackTemplate->Clone(parent);
    row->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    auto* item = row->GetComponent<MelodyItem>();
    if (!item) {
        platform::Log::Error("track list \"" + gameObject().Path() +
                             "\": the row template has no MelodyItem");
        // The clone already exists in the scene, so it is destroyed here; merely returning would
        // leave a stray object outside melodyItemList, which no rebuild would remove.
        platform::GameObject::Destroy(row);
        return;
    }
    // Rows are named by their place in the list ("Row0", "Row1", … after a
    // template named "Row"): scripts find them, and track names may hold
    // any character.
    row->SetName(trackTemplate->name() + std::to_string(melodyItemList.size()));
    if (item->nameText) item->nameText->text = track->name;
    // Set before the row is activated, so code that runs on activation finds its track in place.
    item->track = track;
    melodyItemList.push_back(item);
    // The template is kept inactive; a row shows.
    row->SetActive(true);
}

}  // namespace catalog
