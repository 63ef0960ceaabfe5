// The Melody screen of the game scene as laid out: the first guitar track of
// the catalog loaded (on the shared pool, hence Threaded), its dots on the
// track, and the song driven by real touches on the strings and the play
// button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GameReset.h"
#include "audio/MIDIPlayer.h"
#include "audio/Sound.h"
#include "catalog/Settings.h"
#include "catalog/Tracklist.h"
#include "catalog/Tracks.h"
#include "game/GameManager.h"
#include "game/String.h"
#include "game/StringExtensions.h"
#include "game/Strings.h"
#include "platform/ads/MobileAds.h"
#include "platform/backend/MainLoop.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "playalong/Dot.h"
#include "playalong/PlayEngine.h"
#include "support/Wait.h"
#include "ui/UI.h"

namespace {

using namespace platform;
using GM = Guitar::GameManager;
using playalong::Dot;
using playalong::PlayEngine;
using State = playalong::Play::State;
// (string index, note) of each voice in the mixer's table.
using Sounds = std::vector<std::pair<int, int>>;

constexpr float FRAME = 1.0f / 60.0f;
constexpr float NOW_X = 980.0f;
// A dot's picture is this wide (reference units).
constexpr float DOT = 40.0f;

class MelodySceneThreaded : public ::testing::Test {
  protected:
    // With the samples decoded, as the game runs: the touches are heard.
    void SetUp() override {
        gametest::ResetGame();
        scenes::RegisterAll();
        // No interstitial over the screen the touches are meant for.
        MobileAds::SetFillMode(AdKind::Interstitial, AdFillMode::NoFill);
        ASSERT_TRUE(SceneManager::LoadNow(scenes::GAME));
        Run(0.1f);
    }
    void TearDown() override { gametest::ResetGame(); }

    void Run(float seconds) {
        for (int i = 0; i < std::max(1, static_cast<int>(seconds * 60)); ++i) loop.Frame(FRAME);
    }

    static GameObject* Find(const std::string& path) {
        return SceneManager::Current().FindByPath(path);
    }

    // From the menu to the game screen in `mode`.
    void Enter(GM::Mode mode) {
        ui::UI* ui = ui::UI::instance;
        ui->btnPlay();
        Run(0.4f);
        GM::mode.Set(mode);
        ui->applyChoose();
        Run(0.4f);
    }

    // The Melody screen on the catalog's first guitar track: the track list
    // opens with the screen, its first row chosen; once the song has loaded
    // the list is confirmed and closed, and the engine waits on the first
    // note.
    void EnterMelodyWithFirstTrack() {
        Enter(GM::Mode::Melody);
        ASSERT_TRUE(testutil::WaitUntil([&] {
            loop.Frame(FRAME);
            return GM::loaded.Value() != nullptr;
        })) << "the track never loaded";
        GameObject* ok = SceneManager::Current().FindByPath("Popups/Tracklist/Panel/OK");
        ASSERT_NE(ok, nullptr);
        ok->GetComponent<Button>()->Press();
        Run(0.4f);
        player = GM::loaded.Value();
        noteOn = player->NoteOn();
        ASSERT_FALSE(PlayEngine::dots.empty());
    }

    // A real touch at `at` (screen pixels), down for a frame.
    void Touch(Vec2 at) {
        EventSystem::PointerDown(0, at);
        loop.Frame(FRAME);
        EventSystem::PointerUp(0, at);
        loop.Frame(FRAME);
    }
    static Vec2 ScreenCentre(GameObject& object) {
        auto* rect = object.GetComponent<RectTransform>();
        return *rect->LocalToScreen(rect->GetRect().Center());
    }
    // World centre of an object's rect.
    static Vec3 WorldCentre(GameObject& object) {
        const auto corners = object.GetComponent<RectTransform>()->GetWorldCorners();
        return (corners[0] + corners[2]) * 0.5f;
    }

    // Every dot's view stands for its note; its picture is on while any of
    // it lies on the screen and off once it is a picture's width beyond.
    void ExpectPicturesOnTheScreenOnly(const char* when) {
        SCOPED_TRACE(when);
        const float width = static_cast<float>(Canvas::ScreenWidth());
        const float picture = DOT * Canvas::ScaleFactor();
        int on = 0;
        int off = 0;
        for (Dot* dot : PlayEngine::dots) {
            SCOPED_TRACE(dot->gameObject().name());
            EXPECT_TRUE(dot->gameObject().activeSelf());
            const float x = WorldCentre(dot->image->gameObject()).x;
            const bool shown = dot->image->gameObject().activeInHierarchy();
            if (x > -picture / 2 && x < width + picture / 2) {
                EXPECT_TRUE(shown) << x;
                ++on;
            } else if (x < -2 * picture || x > width + 2 * picture) {
                EXPECT_FALSE(shown) << x;
                ++off;
            }
        }
        // The song is longer than the screen.
        EXPECT_GT(on, 0);
        EXPECT_GT(off, 0);
    }

    // The voices the mixer takes for the requests made so far.
    Sounds Sounded() {
        std::vector<float> buffer(64 * 2, 0.0f);
        player->AudioCallback(buffer, 2);
        Sounds out;
        auto* bank = dynamic_cast<Midi::Sound*>(Midi::MIDIPlayer::inst.load());
        for (const auto& v : player->voices2) {
            if (v.IsFree()) continue;
            // A voice plays from its note's decoded samples.
            for (int note = 28; note <= 88; ++note) {
                const auto n = static_cast<std::uint8_t>(note);
                if (bank->IsCached(n) && bank->GetSamples(n).data() == v.data)
                    out.emplace_back(v.idx, note);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::vector<int> Lit() {
        std::vector<int> lit;
        for (const GStrings::String* view : Guitar::Strings::strings()) {
            if (view->image->color == GStrings::String::LIT) lit.push_back(view->idx);
        }
        return lit;
    }
    // The strings of the notes starting at `time`.
    std::vector<int> StringsAt(std::uint32_t time) const {
        std::vector<int> idx;
        for (const auto& e : *noteOn) {
            if (e.time == time) idx.push_back(GStrings::Extensions::GetStringIdx(e.note));
        }
        std::sort(idx.begin(), idx.end());
        idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
        return idx;
    }
    // The first note-on start after `time`.
    std::uint32_t NextStart(std::uint32_t time) const {
        for (const auto& e : *noteOn) {
            if (e.time > time) return e.time;
        }
        return player->totalTime();
    }

    MainLoop loop;
    Midi::MIDIPlayer* player = nullptr;
    std::shared_ptr<const Midi::MIDIPlayer::NoteOnArray> noteOn;
};

// One dot a note-on, in order, each on its own string's picture, the first
// at the now line; the strings of the first note are lit. Only the pictures
// on the screen are on.
TEST_F(MelodySceneThreaded, TheDotsOfTheSongLieOnTheirStrings) {
    EnterMelodyWithFirstTrack();
    ASSERT_EQ(PlayEngine::dots.size(), std::min(noteOn->size(), catalog::Tracks::MAX_SONG_NOTES));
    const float scale = Canvas::ScaleFactor();
    const std::uint32_t clock = player->sample.load();
    for (std::size_t i = 0; i < PlayEngine::dots.size(); ++i) {
        Dot* dot = PlayEngine::dots[i];
        SCOPED_TRACE("dot " + std::to_string(i));
        ASSERT_EQ(dot->note, (*noteOn)[i].note);
        ASSERT_NE(dot->string, nullptr);
        GameObject* picture = dot->string->gameObject().Child("Picture");
        const Vec3 at = WorldCentre(dot->image->gameObject());
        EXPECT_NEAR(at.y, WorldCentre(*picture).y, 0.5f);
        // Ahead of the now line by the note's distance from the clock.
        const float ahead = (static_cast<float>((*noteOn)[i].time) - static_cast<float>(clock)) *
                            PlayEngine::instance->sample2pixel * scale;
        EXPECT_NEAR(at.x, NOW_X * scale - ahead, 0.5f);
    }
    EXPECT_EQ(Lit(), StringsAt((*noteOn)[0].time));
    // The pool's other dots stay hidden.
    EXPECT_FALSE(
        Find("Canvas/Game/Track/Strip/Dot" + std::to_string(noteOn->size()))->activeSelf());
    ExpectPicturesOnTheScreenOnly("at the first note");
}

// Asked for in the settings, each dot not yet reached shows its note's name
// (in the system language); a reached one shows none; without the setting
// no dot shows one.
TEST_F(MelodySceneThreaded, DotsShowTheirNotesNamesWhenAskedFor) {
    EXPECT_STREQ(PlayEngine::NoteName(60, false), "C");
    EXPECT_STREQ(PlayEngine::NoteName(61, false), "C#");
    EXPECT_STREQ(PlayEngine::NoteName(43, true), "Соль");
    EXPECT_STREQ(PlayEngine::NoteName(71, true), "Си");
    catalog::Settings::noteNames.Set(true);
    EnterMelodyWithFirstTrack();
    // Waiting on the first note: it is at the line, reached.
    const auto expectNamesAhead = [](const char* when) {
        SCOPED_TRACE(when);
        const double now = PlayEngine::cp();
        for (Dot* dot : PlayEngine::dots) {
            SCOPED_TRACE(dot->gameObject().name());
            ASSERT_NE(dot->name, nullptr);
            EXPECT_EQ(dot->name->gameObject().activeSelf(), dot->timeline > now);
            EXPECT_EQ(dot->name->text, PlayEngine::NoteName(dot->note, false));
        }
    };
    expectNamesAhead("at the first note");
    EXPECT_FALSE(PlayEngine::dots[0]->name->gameObject().activeSelf());
    EXPECT_TRUE(PlayEngine::dots.back()->name->gameObject().activeSelf());
    Touch(ScreenCentre(PlayEngine::dots[0]->image->gameObject()));
    for (int i = 0; i < 600 && PlayEngine::state.Value() != State::Idle; ++i) loop.Frame(FRAME);
    expectNamesAhead("at the second note");

    catalog::Settings::noteNames.Set(false);
    PlayEngine::Init();
    for (Dot* dot : PlayEngine::dots) EXPECT_FALSE(dot->name->gameObject().activeSelf());
}

// A touch on a string that holds none of the waiting notes sounds its open
// note and the song waits; a touch on the waiting note's dot (it lies over
// its string) sounds the note and runs the song on to the next one.
TEST_F(MelodySceneThreaded, ARightTapRunsToTheNextNoteAndAWrongOneSoundsTheOpenString) {
    EnterMelodyWithFirstTrack();
    const std::uint32_t first = player->sample.load();
    ASSERT_EQ(first, (*noteOn)[0].time);
    Dot* waiting = PlayEngine::dots[0];

    const std::vector<std::uint8_t> notes = player->currentMidiNotes();
    GStrings::String* wrong = nullptr;
    for (GStrings::String* view : Guitar::Strings::strings()) {
        if (std::none_of(notes.begin(), notes.end(), [view](std::uint8_t n) {
                return GStrings::StringExtensions::Contains(*view, n);
            })) {
            wrong = view;
            break;
        }
    }
    ASSERT_NE(wrong, nullptr);
    Touch(ScreenCentre(wrong->gameObject()));
    EXPECT_EQ(Sounded(), (Sounds{{wrong->idx, GStrings::StringExtensions::Open(*wrong)}}));
    Run(0.5f);
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    EXPECT_EQ(player->sample.load(), first);

    Run(0.3f);  // the wrong string's shake is over
    Touch(ScreenCentre(waiting->image->gameObject()));
    Sounds right;
    for (std::uint8_t n : notes) right.emplace_back(GStrings::Extensions::GetStringIdx(n), n);
    std::sort(right.begin(), right.end());
    const Sounds sounded = Sounded();
    for (const auto& voice : right) {
        EXPECT_NE(std::find(sounded.begin(), sounded.end(), voice), sounded.end())
            << voice.first << " " << voice.second;
    }
    const std::uint32_t next = NextStart(first);
    for (int i = 0; i < 600 && PlayEngine::state.Value() != State::Idle; ++i) loop.Frame(FRAME);
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    EXPECT_EQ(player->sample.load(), next);
    EXPECT_EQ(Lit(), StringsAt(next));
    // The track moved on with the song: the first dot is past the line.
    EXPECT_NEAR(WorldCentre(waiting->image->gameObject()).x,
                (NOW_X + static_cast<float>(next - first) * PlayEngine::instance->sample2pixel) *
                    Canvas::ScaleFactor(),
                0.5f);
}

// A change of instrument lays the strings out anew (the bass shows four,
// further apart) and the dots follow their strings, also when no song of the
// new instrument comes to replace the loaded one (a catalog without bass
// tracks leaves the guitar's song loaded).
TEST_F(MelodySceneThreaded, TheDotsFollowTheStringsToANewInstrumentsLayout) {
    EnterMelodyWithFirstTrack();
    ASSERT_NE(catalog::Tracklist::instance, nullptr);
    catalog::Tracklist::instance->tracks.bassTracks.clear();
    GM::guitar.Set(GM::Guitar::Bass);
    Run(0.5f);
    ASSERT_EQ(GM::loaded.Value(), player);
    int aligned = 0;
    for (Dot* dot : PlayEngine::dots) {
        ASSERT_NE(dot->string, nullptr);
        if (!dot->string->gameObject().activeInHierarchy()) continue;
        GameObject* picture = dot->string->gameObject().Child("Picture");
        EXPECT_NEAR(WorldCentre(dot->image->gameObject()).y, WorldCentre(*picture).y, 0.5f)
            << dot->gameObject().name() << " on string " << dot->string->idx;
        ++aligned;
    }
    EXPECT_GT(aligned, 0) << "no dot lies on a string the bass shows";
}

// The play button lets the song play by itself: the mixer runs the clock and
// the dots it reaches are marked; the pictures on follow the screen.
TEST_F(MelodySceneThreaded, ThePlayButtonLetsTheSongPlayByItself) {
    EnterMelodyWithFirstTrack();
    Find("Canvas/Game/TopBar/PlayControls/Play")->GetComponent<Button>()->Press();
    EXPECT_EQ(PlayEngine::state.Value(), State::Play);
    EXPECT_TRUE(player->play.load());
    // Six notes on, so that some of the played ones lie beyond the screen.
    std::uint32_t target = (*noteOn)[0].time;
    for (int n = 0; n < 6; ++n) target = NextStart(target);
    std::vector<float> buffer(735 * 2, 0.0f);
    for (int i = 0; i < 6000 && player->sample.load() <= target; ++i) {
        player->AudioCallback(buffer, 2);
        loop.Frame(FRAME);
    }
    EXPECT_EQ(PlayEngine::state.Value(), State::Play);
    const double cp = PlayEngine::cp();
    for (Dot* dot : PlayEngine::dots) {
        EXPECT_EQ(dot->played, dot->timeline <= cp) << dot->gameObject().name();
    }
    EXPECT_TRUE(PlayEngine::dots[1]->played);
    ExpectPicturesOnTheScreenOnly("after the song played on");

    // Pressed again, the song stops on the next note; there a screen of the
    // same width and half the height (the game drawn at half the size)
    // shows more of the notes already played.
    Find("Canvas/Game/TopBar/PlayControls/Play")->GetComponent<Button>()->Press();
    for (int i = 0; i < 6000 && PlayEngine::state.Value() != State::Idle; ++i) {
        player->AudioCallback(buffer, 2);
        loop.Frame(FRAME);
    }
    ASSERT_EQ(PlayEngine::state.Value(), State::Idle);
    const int width = Canvas::ScreenWidth();
    const int height = Canvas::ScreenHeight();
    Canvas::SetScreenSize(width, height / 2);
    loop.Frame(FRAME);
    ExpectPicturesOnTheScreenOnly("on a screen half as high");
    Canvas::SetScreenSize(width, height);
    loop.Frame(FRAME);
    ExpectPicturesOnTheScreenOnly("on the screen again");
}

// The track, its engine and the Melody mode in each mode of the game screen.
TEST_F(MelodySceneThreaded, TheTrackShowsInTheSongModesOnly) {
    struct Case {
        GM::Mode mode;
        bool track;
        bool melody;
    };
    const Case cases[] = {{GM::Mode::Chords, false, false},
                          {GM::Mode::Melody, true, true},
                          {GM::Mode::Song2, true, false},
                          {GM::Mode::Chords, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Enter(c.mode);
        EXPECT_EQ(Find("Canvas/Game/Track")->activeInHierarchy(), c.track);
        EXPECT_EQ(Find("Canvas/Game/Melody")->activeInHierarchy(), c.melody);
        EXPECT_EQ(Find("Canvas/Game/Chords")->activeInHierarchy(), !c.track);
        if (!c.track) {
            EXPECT_TRUE(Lit().empty());
        }
        ui::UI::instance->btnBack();
        Run(0.4f);
    }
}

}  // namespace
