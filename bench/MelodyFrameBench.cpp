// One frame of the Melody screen while the song plays by itself, with the
// track full of dots: a song of Tracks::MAX_SONG_NOTES notes (the most a
// song may have; no catalog song puts 200 dots on the screen at once) whose
// notes follow each other every 919 samples, over the six strings in turn,
// so that about 240 dots lie on the screen. The clock is moved on by a
// frame's worth of samples before each frame, as the audio thread would;
// when it leaves the stretch where at least 200 dots are on screen, the song
// is re-initialised and put back at the stretch's start, outside the timing.
//
//   BM_MelodyFrameLogic           the frame's logic only (loop.Frame)
//   BM_MelodyFrameDrawn           the same frame drawn into the 1280 × 720
//                                 software framebuffer
//   BM_MelodyFrameDrawnEmptyTrack the same again with every dot hidden: what
//                                 the dots cost to draw is the difference
//
// `dots_on_screen` is the fewest dots on the screen over the stretch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "GameSceneRun.h"

#include "audio/MIDIPlayer.h"
#include "audio/SongBytes.h"
#include "catalog/Tracklist.h"
#include "catalog/Tracks.h"
#include "game/GameManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "playalong/Dot.h"
#include "playalong/PlayEngine.h"
#include "ui/PopupManager.h"
#include "ui/UI.h"

namespace {

using GM = Guitar::GameManager;
using playalong::PlayEngine;
using State = playalong::Play::State;

using bench::FRAME;
// The output frames of one frame at 44 100 Hz.
constexpr std::uint32_t FRAME_SAMPLES = 735;

// 120 bpm, 480 ticks a quarter: a note every 20 ticks (918.75 samples), one
// string after the other.
songtest::Bytes DenseSong() {
    using namespace songtest;
    constexpr std::uint8_t NOTES[] = {42, 47, 52, 57, 61, 66};
    std::vector<Event> events{Tempo(0, 500000)};
    for (std::size_t i = 0; i < catalog::Tracks::MAX_SONG_NOTES; ++i) {
        const std::uint8_t note = NOTES[i % 6];
        events.push_back(NoteOn(0, note));
        events.push_back(NoteOff(20, note));
    }
    return Song(480, {Track(events)});
}

int DotsOnScreen() {
    int count = 0;
    const float width = static_cast<float>(platform::Canvas::ScreenWidth());
    for (const playalong::Dot* dot : PlayEngine::dots) {
        if (!dot->image->gameObject().activeInHierarchy()) continue;
        const auto corners =
            dot->image->gameObject().GetComponent<platform::RectTransform>()->GetWorldCorners();
        if (corners[2].x > 0.0f && corners[0].x < width) ++count;
    }
    return count;
}

enum class Run { Logic, Drawn, DrawnEmpty };

void Frames(benchmark::State& state, Run run) {
    bench::GameSceneRun scene;
    platform::MainLoop& loop = scene.loop;

    GM::mode.Set(GM::Mode::Melody);
    ui::UI::instance->btnPlay();
    scene.Settle(30);
    ui::UI::instance->applyChoose();
    scene.Settle(30);
    // The Melody screen opens on the track list with a catalog song chosen:
    // confirmed and closed, the dense song replaces it.
    if (catalog::Tracklist* list = catalog::Tracklist::instance) {
        list->OK();
        if (list->go)
            ui::PopupManager::instance->Hide(list->go->GetComponent<platform::CanvasGroup>());
    }
    scene.Settle(30);
    auto track = std::make_shared<Guitar::Track>();
    track->name = "dense";
    track->ta = DenseSong();
    GM::track.Set(track);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PlayEngine::dots.size() != catalog::Tracks::MAX_SONG_NOTES &&
           std::chrono::steady_clock::now() < deadline) {
        loop.Frame(FRAME);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    scene.Settle(30);
    Midi::MIDIPlayer* player = GM::loaded.Value();
    if (player == nullptr || PlayEngine::dots.size() != catalog::Tracks::MAX_SONG_NOTES) {
        state.SkipWithError("the dense song did not load");
        return;
    }

    // The stretch with the screen full: about 58 dots behind the now line
    // and 180 ahead of it.
    const auto noteOn = player->NoteOn();
    const std::uint32_t first = (*noteOn)[64].time;
    const std::uint32_t last = (*noteOn)[noteOn->size() - 190].time;
    auto restart = [&] {
        PlayEngine::Init();
        player->sample.store(first);
        PlayEngine::state.Set(State::Play);
        // The frame that marks every dot already behind the line at once.
        loop.Frame(FRAME);
        if (run == Run::DrawnEmpty) {
            for (playalong::Dot* dot : PlayEngine::dots) dot->gameObject().SetActive(false);
        }
    };
    int fewest = 1 << 30;
    for (const std::uint32_t at : {first, last}) {
        PlayEngine::Init();
        player->sample.store(at);
        PlayEngine::state.Set(State::Play);
        loop.Frame(FRAME);
        fewest = std::min(fewest, DotsOnScreen());
    }
    restart();

    for (auto _ : state) {
        if (player->sample.load() + FRAME_SAMPLES > last) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        player->sample.store(player->sample.load() + FRAME_SAMPLES);
        loop.Frame(FRAME);
        if (run != Run::Logic) platform::Canvas::RenderScreen(*scene.renderer);
    }
    state.counters["dots_on_screen"] = run == Run::DrawnEmpty ? 0 : fewest;
}

void BM_MelodyFrameLogic(benchmark::State& state) {
    Frames(state, Run::Logic);
}
BENCHMARK(BM_MelodyFrameLogic)->Unit(benchmark::kMicrosecond);

void BM_MelodyFrameDrawn(benchmark::State& state) {
    Frames(state, Run::Drawn);
}
BENCHMARK(BM_MelodyFrameDrawn)->Unit(benchmark::kMillisecond);

void BM_MelodyFrameDrawnEmptyTrack(benchmark::State& state) {
    Frames(state, Run::DrawnEmpty);
}
BENCHMARK(BM_MelodyFrameDrawnEmptyTrack)->Unit(benchmark::kMillisecond);

}  // namespace
