/*
 * Exercises the game-wide state, which lives in static observable values that tests set and
 * subscribe to directly. A subscriber to a value is called at once with the current one and then
 * at each change, while setting an equal value publishes nothing. The play and exit streams are
 * derived from the scene value and share one subscription to it each. As this state outlives a
 * test, it has to be put back afterwards.
 */
#include "game/GameManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "support/Wait.h"

namespace {

using Guitar::GameManager;
using Guitar::Track;

class GameManagerTest : public ::testing::Test {
  protected:
    // Also restored before each test, since others in the same program may have left the values
    // changed.
    void SetUp() override { Restore(); }
    void TearDown() override {
        // Comes before Restore, so a hub made by the test is gone and cannot react to the values
        // being put back.
        platform::SceneManager::ResetRunState();
        Restore();
    }
    static void Restore() {
        GameManager::scene.Set(GameManager::Scene::Start);
        GameManager::guitar.Set(GameManager::Guitar::Acoustic);
        GameManager::mode.Set(GameManager::Mode::Chords);
        GameManager::track.Set(nullptr);
        GameManager::loaded.Set(nullptr);
    }
};

TEST_F(GameManagerTest, EnumValuesArePersistedNumbers) {
    // Numbers already stored would change their meaning if a value were inserted or moved.
    EXPECT_EQ(static_cast<int>(GameManager::Scene::Play), 2);
    EXPECT_EQ(static_cast<int>(GameManager::Guitar::Bass), 1);
    EXPECT_EQ(static_cast<int>(GameManager::Guitar::Rock), 3);
    EXPECT_EQ(static_cast<int>(GameManager::Mode::Melody), 1);
    EXPECT_EQ(static_cast<int>(GameManager::Mode::Song2), 3);
}

TEST_F(GameManagerTest, RegistersItselfAtCreation) {
    platform::SceneManager::ResetRunState();
    auto* object = platform::SceneManager::Current().CreateObject("GameManager");
    auto* hub = object->AddComponent<GameManager>();
    // Holds right after AddComponent, with no frame run in between.
    EXPECT_EQ(GameManager::instance, hub);
    platform::SceneManager::ResetRunState();
    EXPECT_EQ(GameManager::instance, nullptr);
}

TEST_F(GameManagerTest, SelectingTheSelectedTrackPublishesNothing) {
    auto track = std::make_shared<Track>();
    track->name = "one";
    // Entry 0 is the null track from Restore, received on subscribing.
    std::vector<std::shared_ptr<Track>> seen;
    auto sub =
        GameManager::track.Subscribe([&](const std::shared_ptr<Track>& t) { seen.push_back(t); });
    GameManager::track.Set(track);
    GameManager::track.Set(track);
    ASSERT_EQ(seen.size(), 2u);  // the current value at once, then one change
    EXPECT_EQ(seen[1], track);
    sub.Dispose();
}

TEST_F(GameManagerTest, IsBassWorkaroundFollowsGuitarAtEveryRead) {
    EXPECT_FALSE(GameManager::isBassWorkaround());
    GameManager::guitar.Set(GameManager::Guitar::Bass);
    EXPECT_TRUE(GameManager::isBassWorkaround());
    bool seenInSubscriber = false;
    auto sub = GameManager::guitar.Subscribe(
        [&](GameManager::Guitar) { seenInSubscriber = GameManager::isBassWorkaround(); });
    // Set by the call made on subscribing, as the instrument has not changed since.
    EXPECT_TRUE(seenInSubscriber);
    GameManager::guitar.Set(GameManager::Guitar::Electro);
    // The subscriber already reads the new answer while it is being told of the change.
    EXPECT_FALSE(seenInSubscriber);
    EXPECT_FALSE(GameManager::isBassWorkaround());
    sub.Dispose();
}

TEST_F(GameManagerTest, PlayStreamsAreFilteredAndShared) {
    int plays = 0;
    int exits = 0;
    GameManager::scene.Set(GameManager::Scene::Select);
    auto a = GameManager::onPlay.Subscribe([&] { ++plays; });
    auto b = GameManager::exitPlay.Subscribe([&] { ++exits; });
    // The first subscriber of each receives the current scene once.
    EXPECT_EQ(plays, 0);
    // The scene was Select when this stream got its first subscriber, and any scene but Play
    // counts as an exit.
    EXPECT_EQ(exits, 1);
    int latePlays = 0;
    auto c = GameManager::onPlay.Subscribe([&] { ++latePlays; });
    GameManager::scene.Set(GameManager::Scene::Play);
    GameManager::scene.Set(GameManager::Scene::Play);
    // The second Set to Play changes nothing, so it is not counted.
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(latePlays, 1);
    GameManager::scene.Set(GameManager::Scene::Start);
    GameManager::scene.Set(GameManager::Scene::Select);
    // One on subscribing, then Start and Select. The last is counted although it did not come from
    // Play.
    EXPECT_EQ(exits, 3);
    EXPECT_EQ(GameManager::scene.SubscriberCount(), 2u);  // one per shared stream
    a.Dispose();
    b.Dispose();
    c.Dispose();
    // A shared stream lets go of the scene once its last subscriber is gone.
    EXPECT_EQ(GameManager::scene.SubscriberCount(), 0u);
}

TEST(GameManagerThreaded, IsBassWorkaroundIsSafeToReadFromAnotherThread) {
    std::atomic<long> reads{0};
    std::jthread reader([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            (void)GameManager::isBassWorkaround();
            reads.fetch_add(1);
        }
    });
    // The changes go on until the reader has read a good many times meanwhile.
    const long before = reads.load();
    EXPECT_TRUE(testutil::RaceUntil(
        2000,
        [](int i) {
            // Alternates between bass and a guitar, so the answer being read flips at every step.
            GameManager::guitar.Set(i % 2 ? GameManager::Guitar::Bass : GameManager::Guitar::Rock);
        },
        [&] { return reads.load() >= before + 1000; }))
        << "the reader never read alongside";
    reader.request_stop();
    // Joined before the final check, so no reads run alongside it.
    reader.join();
    // This test has no fixture, so it puts the instrument back itself.
    GameManager::guitar.Set(GameManager::Guitar::Acoustic);
    EXPECT_FALSE(GameManager::isBassWorkaround());
}

}  // namespace
