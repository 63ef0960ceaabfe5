// What the game scene guarantees as laid out: the object names the scripts
// rely on, touch targets a thumb can hit, a banner strip that hides nothing
// the player needs, and samples for every note the strings can play.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GameReset.h"
#include "audio/GStringsExtensions.h"
#include "audio/Sound.h"
#include "game/Chord.h"
#include "game/Chords.h"
#include "game/GameManager.h"
#include "game/String.h"
#include "platform/app/Resources.h"
#include "platform/app/TempDir.h"
#include "platform/backend/MainLoop.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "scenes/GameScene.h"
#include "scenes/Scenes.h"
#include "ui/PopupManager.h"
#include "ui/UI.h"

namespace {

using namespace platform;
using GM = Guitar::GameManager;

// A thumb's smallest target, and the top of the ads banner's strip
// (reference units).
constexpr float MIN_TOUCH = 48.0f;
constexpr float BANNER_TOP = 660.0f;

class GameSceneThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        gametest::ResetWithLayoutOnly();
        ASSERT_TRUE(SceneManager::LoadNow(scenes::GAME));
        // Long enough for the ads SDK to load and show its banner.
        Run(0.8f);
    }
    void TearDown() override { gametest::ResetGame(); }

    void Run(float seconds) {
        for (int i = 0; i < std::max(1, static_cast<int>(seconds * 60)); ++i)
            loop.Frame(1.0f / 60.0f);
    }

    static GameObject* Find(const std::string& path) {
        return SceneManager::Current().FindByPath(path);
    }

    // An object's rect in reference units, y down: left, top, right, bottom.
    static Rect Bounds(GameObject* object) {
        auto* rect = object->GetComponent<RectTransform>();
        const auto corners = rect->GetWorldCorners();
        const float scale = Canvas::ScaleFactor();
        float left = 1e9f, right = -1e9f, low = 1e9f, high = -1e9f;
        for (const Vec3& c : corners) {
            left = std::min(left, c.x / scale);
            right = std::max(right, c.x / scale);
            low = std::min(low, c.y / scale);
            high = std::max(high, c.y / scale);
        }
        return {left, Canvas::REFERENCE_HEIGHT - high, right - left, high - low};
    }

    MainLoop loop;
};

// The game scene's paths in docs/scene.md: every "- `path` — …" line before
// the privacy gate's section (the start scene's).
std::vector<std::string> DocumentedPaths() {
    std::ifstream in(std::string(FRETLINE_SOURCE_DIR) + "/docs/scene.md");
    EXPECT_TRUE(in) << "docs/scene.md is missing";
    std::vector<std::string> paths;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("## The privacy gate", 0) == 0) break;
        if (line.rfind("- `", 0) != 0) continue;
        const auto end = line.find('`', 3);
        if (end == std::string::npos || line.compare(end + 1, 5, " — ") != 0) continue;
        paths.push_back(line.substr(3, end - 3));
    }
    return paths;
}

std::vector<std::string> ChordNames(const char* asset, int strings) {
    std::vector<std::string> names;
    for (const auto& shape : Guitar::Chord::LoadAsset(asset, strings)) {
        if (shape.name != Guitar::Chords::NONE) names.push_back(shape.name);
    }
    return names;
}

TEST_F(GameSceneThreaded, EveryDocumentedObjectExists) {
    const std::vector<std::string> paths = DocumentedPaths();
    ASSERT_GT(paths.size(), 60u);
    const std::string placeholder = "<chord>";
    int checked = 0;
    for (const std::string& path : paths) {
        const auto at = path.find(placeholder);
        if (at == std::string::npos) {
            EXPECT_NE(Find(path), nullptr) << path;
            ++checked;
            continue;
        }
        // A panel's line stands for a button of every chord of its shapes.
        const bool six = path.find("/Chord6/") != std::string::npos;
        const auto names = six ? ChordNames(Guitar::Chord::SIX_ASSET, 6)
                               : ChordNames(Guitar::Chord::FOUR_ASSET, 4);
        EXPECT_FALSE(names.empty()) << path;
        for (const std::string& name : names) {
            std::string concrete = path;
            concrete.replace(at, placeholder.size(), name);
            EXPECT_NE(Find(concrete), nullptr) << concrete;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

// Each chord button stands for its own chord (the Chords controller reads
// the chord from the button's label), and the panels hold no other buttons.
TEST_F(GameSceneThreaded, EveryChordButtonStandsForTheChordItIsNamedAfter) {
    // The controller is made when the game screen is first shown.
    ui::UI::instance->btnPlay();
    ui::UI::instance->applyChoose();
    Run(0.5f);
    ASSERT_NE(Guitar::Chords::Instance, nullptr) << "the Chords controller was never created";
    const std::pair<const std::vector<Button*>*, std::vector<std::string>> panels[] = {
        {&Guitar::Chords::Instance->Chord6Buttons, ChordNames(Guitar::Chord::SIX_ASSET, 6)},
        {&Guitar::Chords::Instance->Chord4Buttons, ChordNames(Guitar::Chord::FOUR_ASSET, 4)},
    };
    for (const auto& [buttons, names] : panels) {
        ASSERT_EQ(buttons->size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ((*buttons)[i]->gameObject().name(), names[i]);
            EXPECT_EQ(Guitar::Chords::ChordOf((*buttons)[i]), names[i]);
        }
    }
}

TEST_F(GameSceneThreaded, EveryControlIsAtLeast48UnitsSquare) {
    int checked = 0;
    for (Selectable* control : SceneManager::Current().FindObjectsOfType<Selectable>(true)) {
        const Rect r = Bounds(&control->gameObject());
        EXPECT_GE(r.width, MIN_TOUCH) << control->gameObject().Path();
        EXPECT_GE(r.height, MIN_TOUCH) << control->gameObject().Path();
        ++checked;
    }
    for (auto* string : SceneManager::Current().FindObjectsOfType<GStrings::String>(true)) {
        EXPECT_GE(Bounds(&string->gameObject()).height, MIN_TOUCH) << string->gameObject().Path();
        ++checked;
    }
    EXPECT_GT(checked, 80);
}

// In every state of the screens, nothing of the game takes a touch in the
// banner's strip: with the banner out of the way (a banner that failed to
// load, say) a touch there hits nothing.
TEST_F(GameSceneThreaded, NothingOfTheGameTakesTouchesUnderTheBanner) {
    ui::UI* ui = ui::UI::instance;
    ASSERT_NE(ui, nullptr);
    GameObject* ads = Find("Ads");
    ASSERT_NE(ads, nullptr) << "no banner";
    ads->SetActive(false);
    auto expectStripFree = [&](const char* state) {
        const float scale = Canvas::ScaleFactor();
        for (float y = BANNER_TOP + 1; y < Canvas::REFERENCE_HEIGHT; y += 14) {
            for (float x = 2; x < 1280; x += 16) {
                Graphic* hit = EventSystem::Raycast(Vec2{x, y} * scale);
                EXPECT_EQ(hit, nullptr)
                    << state << ": " << hit->gameObject().Path() << " at " << x << ", " << y;
                if (hit) return;
            }
        }
    };
    expectStripFree("menu");
    ui->btnPlay();
    Run(0.5f);
    expectStripFree("choose");
    ui->applyChoose();
    Run(0.5f);
    ASSERT_TRUE(Find("Canvas/Game")->activeInHierarchy());
    expectStripFree("game, Chords mode");
    ui::PopupManager::instance->Show(Find("Popups/Effects")->GetComponent<CanvasGroup>());
    Run(0.5f);
    expectStripFree("effects panel");
    ui::PopupManager::instance->Hide(Find("Popups/Effects")->GetComponent<CanvasGroup>());
    ui->btnBack();
    Run(0.5f);
    ui->btnPlay();
    ui->SetSong();
    Run(0.5f);
    ui->applyChoose();
    Run(0.5f);
    ASSERT_TRUE(Find("Canvas/Game/TopBar/PlayControls")->activeInHierarchy());
    expectStripFree("game, Song mode");
}

// The play screen opens in the Melody mode with the track list over it, its
// first free guitar track selected; confirmed, the list closes, and the
// Tracklist button of the play controls opens it again with the same rows.
TEST_F(GameSceneThreaded, TheTracklistButtonOpensTheGuitarsMelodyList) {
    ui::UI* ui = ui::UI::instance;
    ui->btnPlay();
    ui->SetMelody();
    Run(0.5f);
    ui->applyChoose();
    Run(0.5f);
    GameObject* popup = Find("Popups/Tracklist");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->activeInHierarchy());
    ASSERT_NE(GM::track.Value(), nullptr);
    EXPECT_EQ(GM::track.Value()->name, "Ode to Joy");

    Find("Popups/Tracklist/Panel/OK")->GetComponent<Button>()->Press();
    Run(0.5f);
    EXPECT_FALSE(popup->activeInHierarchy());
    Find("Canvas/Game/TopBar/PlayControls/Tracklist")->GetComponent<Button>()->Press();
    Run(0.5f);
    ASSERT_TRUE(popup->activeInHierarchy());

    const char* content = "Popups/Tracklist/Panel/List/Content/";
    const std::vector<std::string> first = {"Ode to Joy", "Greensleeves", "Amazing Grace",
                                            "When the Saints", "Scale in A"};
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::string row = content + ("Row" + std::to_string(i));
        ASSERT_NE(Find(row), nullptr) << row;
        EXPECT_TRUE(Find(row)->activeInHierarchy()) << row;
        EXPECT_EQ(Find(row + "/Name")->GetComponent<Text>()->text, first[i]) << row;
        const Rect r = Bounds(Find(row));
        EXPECT_GE(r.height, MIN_TOUCH) << row;
    }
    // No bass track and no track with a backing clip among the rows.
    EXPECT_EQ(Find(std::string(content) + "Row16"), nullptr);
    EXPECT_NE(Find(std::string(content) + "Row15"), nullptr);
}

// instrument's bank, and the clip's asset exists.
// The mode cards share one look: the chosen card at full strength, every
// other card dimmed whole, its picture and its title alike.
TEST_F(GameSceneThreaded, EveryUnchosenModeCardDimsWhole) {
    const char* const modes[] = {"Chords", "Melody", "Song"};
    // What the player sees of a graphic's alpha, through its canvas groups.
    auto shown = [](const std::string& path) {
        GameObject* object = Find(path);
        if (object == nullptr) return -1.0f;
        return CanvasGroup::AlphaFor(*object) * object->GetComponent<Graphic>()->color.a;
    };
    Find("Canvas/Choose")->SetActive(true);
    Run(0.4f);  // Chords chosen as the screen first shows
    for (const char* chosen : {"Melody", "Song", "Chords"}) {
        SCOPED_TRACE(chosen);
        Find(std::string("Canvas/Choose/") + chosen)->GetComponent<Button>()->Press();
        Run(0.4f);
        for (const char* mode : modes) {
            const std::string card = std::string("Canvas/Choose/") + mode + "/Card";
            const float expected = std::string(mode) == chosen ? 1.0f : 100.0f / 255.0f;
            EXPECT_NEAR(shown(card), expected, 1e-4f) << card;
            EXPECT_NEAR(shown(card + "/Title"), expected, 1e-4f) << card << "/Title";
        }
    }
}

TEST_F(GameSceneThreaded, EveryBankHasASampleForEveryNoteOfItsStrings) {
    GM* hub = GM::instance;
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(hub->soundList.size(), 4u);
    std::set<GM::Guitar> instruments;
    for (Midi::Sound* bank : hub->soundList) {
        instruments.insert(bank->guitar);
        std::set<std::string> names;
        for (const auto& clip : bank->clips) {
            EXPECT_TRUE(Resources::Find(clip->assetName())) << clip->assetName();
            names.insert(clip->name());
        }
        const auto table =
            bank->guitar == GM::Guitar::Bass
                ? std::span<const GStrings::Extensions::Row>(GStrings::Extensions::bass)
                : std::span<const GStrings::Extensions::Row>(GStrings::Extensions::guitar);
        for (const auto& row : table) {
            for (int note = row[0]; note <= row[1]; ++note)
                EXPECT_TRUE(names.count(std::to_string(note)))
                    << "instrument " << static_cast<int>(bank->guitar) << " note " << note;
        }
        EXPECT_TRUE(bank->casual && bank->xmas) << "instrument " << static_cast<int>(bank->guitar);
    }
    EXPECT_EQ(instruments.size(), 4u);
}

}  // namespace

// The menu's pages are file:// URLs of the assets, percent-encoded; a page
// that is missing gives no URL (and the button then opens nothing).
TEST(GameSceneUrl, PagesAreFileUrlsOfTheAssetsAndMissingOnesAreEmpty) {
    testutil::TempDir dir;
    const auto root = dir / "my assets é";
    std::filesystem::create_directories(root / "web");
    std::ofstream(root / "web" / "page.html") << "<html></html>";
    Resources::SetRoot(root);
    const std::string url = scenes::AssetUrl("web/page.html");
    const std::string missing = scenes::AssetUrl("web/nowhere.html");
    Resources::SetRoot({});
    EXPECT_EQ(url, "file://" + dir.Path().string() + "/my%20assets%20%C3%A9/web/page.html");
    EXPECT_EQ(missing, "");
}
