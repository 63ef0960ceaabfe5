// One frame of the game scene on the play screen in chords mode: the frame's
// logic (input, components, tweens, the main queue) and drawing the whole
// screen into the 1280 × 720 software framebuffer — the slowest renderer the
// game can end up on. At 60 frames a second a frame has 16.7 ms.
#include <benchmark/benchmark.h>

#include "TempDataDir.h"

#include "game/GameManager.h"
#include "platform/ads/MobileAds.h"
#include "platform/backend/MainLoop.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "scenes/Scenes.h"
#include "ui/PopupManager.h"
#include "ui/UI.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;

void Settle(platform::MainLoop& loop, int frames) {
    for (int i = 0; i < frames; ++i) loop.Frame(FRAME);
}

// The game screen in chords mode, with the effects panel open or not.
void PlayScreen(benchmark::State& state, bool effectsOpen) {
    bench::TempDataDir data;
    platform::MobileAds::SetFillMode(platform::AdKind::Interstitial, platform::AdFillMode::NoFill);
    scenes::RegisterAll();
    platform::SceneManager::LoadNow(scenes::GAME);
    auto renderer = platform::Renderer::Software(1280, 720);
    platform::Canvas::SetScreenSize(1280, 720);
    platform::MainLoop loop;
    Settle(loop, 30);
    Guitar::GameManager::mode.Set(Guitar::GameManager::Mode::Chords);
    ui::UI::instance->btnPlay();
    Settle(loop, 30);
    ui::UI::instance->applyChoose();
    Settle(loop, 30);
    if (effectsOpen && ui::UI::instance->fxPopup) {
        ui::PopupManager::instance->Show(
            ui::UI::instance->fxPopup->GetComponent<platform::CanvasGroup>());
        Settle(loop, 30);
    }
    for (auto _ : state) {
        loop.Frame(FRAME);
        platform::Canvas::RenderScreen(*renderer);
    }
    platform::SceneManager::ResetRunState();
    platform::MobileAds::ResetRunState();
}

void BM_GameFrame(benchmark::State& state) {
    PlayScreen(state, false);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond);

// With a popup open the screen below it is drawn offscreen, halved and
// blurred in two passes before the popup is drawn on top.
void BM_GameFrameWithBlurredPopup(benchmark::State& state) {
    PlayScreen(state, true);
}
BENCHMARK(BM_GameFrameWithBlurredPopup)->Unit(benchmark::kMillisecond);

}  // namespace
