// The sample loader decodes an instrument's clips on the pool while the game
// goes on: a note asked for meanwhile waits for its own clip only, and
// destroying the loader calls off the decodes no worker has begun.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "GameReset.h"
#include "audio/MIDIPlayer.h"
#include "audio/Sound.h"
#include "game/GameManager.h"
#include "platform/app/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/rx/ThreadPool.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Lifecycle.h"
#include "platform/scene/SceneManager.h"
#include "scenes/SceneComponents.h"
#include "support/Wait.h"

namespace {

using platform::AudioClip;
using GM = Guitar::GameManager;
using LoadState = AudioClip::LoadState;

constexpr int LOW = 40;
constexpr int HIGH = 88;

// Keeps every worker of the shared pool busy until Release (or the wait
// limit), so that nothing submitted meanwhile can begin.
class PoolBlock {
  public:
    PoolBlock() {
        auto& pool = platform::ThreadPool::Shared();
        for (std::size_t i = 0; i < pool.WorkerCount(); ++i) {
            pool.Submit([this] {
                std::unique_lock lock(_mutex);
                ++_busy;
                _changed.notify_all();
                _changed.wait_for(lock, testutil::WAIT_LIMIT, [this] { return _released; });
                --_busy;
                _changed.notify_all();
            });
        }
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, testutil::WAIT_LIMIT,
                          [&] { return _busy == static_cast<int>(pool.WorkerCount()); });
    }
    // Returns once every held worker has left the block (it reads members).
    ~PoolBlock() {
        Release();
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, testutil::WAIT_LIMIT, [this] { return _busy == 0; });
    }
    void Release() {
        {
            std::lock_guard lock(_mutex);
            _released = true;
        }
        _changed.notify_all();
    }

  private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _busy = 0;
    bool _released = false;
};

class SampleLoaderThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        gametest::ResetGame();
        platform::SceneManager::ResetRunState();
        platform::Resources::SetRoot(std::filesystem::path(FRETLINE_SOURCE_DIR) / "assets");
        platform::GameObject* object = platform::SceneManager::Current().CreateObject("Hub");
        bank = object->AddComponent<Midi::Sound>(
            Midi::Instrument::Acoustic,
            Midi::Sound::ClipsFromAssets("samples/acoustic", LOW, HIGH));
    }
    void TearDown() override {
        platform::ThreadPool::Shared().WaitIdle();
        platform::SceneManager::ResetRunState();
        platform::Resources::SetRoot({});
        gametest::ResetGame();
    }

    // A loader of the bank, made as the scene makes it (configured before
    // its creation step), which starts the acoustic clips.
    void StartLoader() {
        loaderObject = platform::SceneManager::Current().CreateObject("Loader");
        loaderObject->SetActive(false);
        loaderObject->AddComponent<scenes::SampleLoader>()->banks = {bank};
        loaderObject->SetActive(true);
    }

    int CountIn(LoadState state) const {
        int count = 0;
        for (const auto& clip : bank->clips) count += clip->loadState() == state ? 1 : 0;
        return count;
    }

    // Outlives the scene (a mixer's component renders into it).
    platform::AudioMixer mixer;
    Midi::Sound* bank = nullptr;
    platform::GameObject* loaderObject = nullptr;
};

TEST_F(SampleLoaderThreaded, ANoteAskedForWhileItsClipIsLoadingGetsItsSamples) {
    {
        // No worker free: the loader still returns at once, and the note
        // decodes for the one who asks.
        PoolBlock block;
        StartLoader();
        ASSERT_EQ(CountIn(LoadState::Loading), HIGH - LOW + 1) << "the loader waited for them";
        const auto samples = bank->GetSamples(45);
        const auto& clip = bank->clips[45 - LOW];
        ASSERT_TRUE(clip->isLoaded());
        EXPECT_EQ(samples.size(), 2 * static_cast<std::size_t>(clip->frames()));
        EXPECT_EQ(CountIn(LoadState::Loading), HIGH - LOW) << "only the note's own clip";
    }
    // Workers free: every note asked for right away sounds, whether its
    // clip was waiting, decoding or done.
    SetUp();
    StartLoader();
    for (int note = LOW; note <= HIGH; ++note) {
        EXPECT_FALSE(bank->GetSamples(static_cast<std::uint8_t>(note)).empty()) << note;
    }
}

TEST_F(SampleLoaderThreaded, DestroyingTheLoaderCallsOffTheDecodesNotBegun) {
    {
        PoolBlock block;
        StartLoader();
        platform::GameObject::Destroy(loaderObject);
        platform::Lifecycle::RunDestroys();
        EXPECT_EQ(CountIn(LoadState::Unloaded), HIGH - LOW + 1);
    }
    platform::ThreadPool::Shared().WaitIdle();
    EXPECT_EQ(CountIn(LoadState::Unloaded), HIGH - LOW + 1) << "a called-off job ran";

    // Destroyed while workers decode: those finish, the rest go back, and
    // no clip is left loading.
    StartLoader();
    platform::GameObject::Destroy(loaderObject);
    platform::Lifecycle::RunDestroys();
    EXPECT_TRUE(testutil::WaitUntil([&] { return CountIn(LoadState::Loading) == 0; }));
    EXPECT_EQ(CountIn(LoadState::Unloaded) + CountIn(LoadState::Loaded), HIGH - LOW + 1);
}

// Another instrument chosen: the bank in use before lets its samples go once
// its notes have rung out; chosen again, it loads anew.
TEST_F(SampleLoaderThreaded, ABankNoLongerInUseLetsItsSamplesGo) {
    platform::GameObject* object = platform::SceneManager::Current().CreateObject("Player");
    auto* player = object->AddComponent<Midi::MIDIPlayer>(&mixer);
    Midi::Sound* bass = object->AddComponent<Midi::Sound>(
        Midi::Instrument::Bass, Midi::Sound::ClipsFromAssets("samples/bass", 28, 30));
    Midi::MIDIPlayer::inst.store(bank);
    loaderObject = platform::SceneManager::Current().CreateObject("Loader");
    loaderObject->SetActive(false);
    loaderObject->AddComponent<scenes::SampleLoader>()->banks = {bank, bass};
    loaderObject->SetActive(true);
    ASSERT_TRUE(testutil::WaitUntil([&] { return CountIn(LoadState::Loaded) == HIGH - LOW + 1; }));
    Midi::MIDIPlayer::AddVoice(45, 1);

    // What the hub does on the choice: the bank follows the instrument.
    GM::guitar.Set(GM::Guitar::Bass);
    Midi::MIDIPlayer::inst.store(bass);
    std::vector<float> buffer(2 * 256);
    const auto released = [&] {
        player->AudioCallback(buffer, 2);
        platform::SceneManager::Update();
        return CountIn(LoadState::Unloaded) == HIGH - LOW + 1;
    };
    ASSERT_TRUE(testutil::WaitUntil(released));
    EXPECT_EQ(bank->CachedCount(), 0);
    EXPECT_NE(bass->clips[0]->loadState(), LoadState::Unloaded)
        << "the bank in use keeps its clips";

    GM::guitar.Set(GM::Guitar::Acoustic);
    Midi::MIDIPlayer::inst.store(bank);
    EXPECT_EQ(CountIn(LoadState::Unloaded), 0);
    EXPECT_FALSE(bank->GetSamples(45).empty());
}

}  // namespace
