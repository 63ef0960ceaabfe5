// One thread plays strings, fades and stops while another renders, as the
// main thread and the audio thread do.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "audio/MIDIPlayer.h"
#include "audio/SongBytes.h"
#include "support/Wait.h"

namespace {

using Midi::MIDIPlayer;

class MIDIPlayerThreaded : public audiotest::EngineFixture {};

TEST_F(MIDIPlayerThreaded, MainThreadRequestsAgainstARenderingAudioThread) {
    MakeBank(40, 88, 3000, 0.05f);
    for (int note = 40; note <= 88; ++note) bank->GetSamples(static_cast<std::uint8_t>(note));
    MIDIPlayer::song2.store(true);
    const auto bytes = songtest::Song(
        22050, {songtest::Track({songtest::Tempo(0, 500000), songtest::NoteOn(100, 60),
                                 songtest::NoteOn(500, 64), songtest::NoteOn(900, 67)})});
    ASSERT_TRUE(player->LoadMidi(bytes));

    std::atomic<bool> bad{false};
    std::atomic<long> buffers{0};
    std::jthread audio([&](std::stop_token stop) {
        std::vector<float> buffer(256 * 2);
        while (!stop.stop_requested()) {
            player->AudioCallback(buffer, 2);
            for (float s : buffer) {
                if (!std::isfinite(s) || s > 1.0f || s < -1.0f) bad.store(true);
            }
            buffers.fetch_add(1);
            const std::int32_t count = player->v2c.load();
            if (count < 0 || count > MIDIPlayer::v32) bad.store(true);
        }
    });
    // The requests go on until the audio thread has rendered a good many
    // buffers meanwhile.
    const long before = buffers.load();
    EXPECT_TRUE(testutil::RaceUntil(
        3000,
        [&](int round) {
            MIDIPlayer::AddVoice(static_cast<std::uint8_t>(40 + round % 49), round % 6);
            MIDIPlayer::Touch(round % 6);
            if (round % 7 == 0) player->FadeAll();
            if (round % 11 == 0) player->Play();
            if (round % 13 == 0) player->SetBpm(60 + round % 120);
            if (round % 101 == 0) player->ForceStop();
            if (round % 17 == 0) player->sample.store(static_cast<std::uint32_t>(round));
            (void)player->v2c.load();
            (void)MIDIPlayer::gains[round % 6][0].load();
            if (round % 64 == 0) std::this_thread::yield();
        },
        [&] { return buffers.load() >= before + 200; }))
        << "the audio thread never rendered alongside";
    player->ForceStop();
    // Two whole buffers after the stop: the first to start since then has taken it.
    const long seen = buffers.load();
    EXPECT_TRUE(testutil::WaitUntil([&] { return buffers.load() >= seen + 2; }));
    audio.request_stop();
    audio.join();
    EXPECT_FALSE(bad.load());
    EXPECT_EQ(player->v2c.load(), 0);
}

TEST_F(MIDIPlayerThreaded, TearingDownWhileTheMixerRendersIsSafe) {
    MakeBank(40, 88, 50000, 0.05f);
    mixer.Start(44100, 256);
    std::atomic<long> renders{0};
    // The render that first mixes the voices holds on until the teardown
    // starts, so they still sound while it runs however late it comes.
    std::atomic<bool> heard{false};
    std::atomic<bool> tearing{false};
    const MIDIPlayer* const mixing = player;
    std::jthread audio([&](std::stop_token stop) {
        std::vector<float> out(256 * 2);
        while (!stop.stop_requested()) {
            mixer.Render(out.data(), 256, 2);
            renders.fetch_add(1);
            if (!heard.load() && mixing->v2c.load() > 0) {
                heard.store(true);
                while (!tearing.load() && !stop.stop_requested()) std::this_thread::yield();
            }
        }
    });
    for (int note = 40; note < 60; ++note)
        MIDIPlayer::AddVoice(static_cast<std::uint8_t>(note), note);
    ASSERT_TRUE(testutil::WaitUntil([&] { return heard.load(); })) << "no render took the voices";
    EXPECT_GT(player->v2c.load(), 0);
    // Bank and mixer go while renders run: neither may be touched afterwards.
    tearing.store(true);
    platform::SceneManager::ResetRunState();
    player = nullptr;
    bank = nullptr;
    const long seen = renders.load();
    EXPECT_TRUE(testutil::WaitUntil([&] { return renders.load() >= seen + 4; }));
    audio.request_stop();
    audio.join();
    mixer.Stop();
    EXPECT_EQ(MIDIPlayer::instance, nullptr);
    EXPECT_EQ(MIDIPlayer::inst.load(), nullptr);
}

}  // namespace
