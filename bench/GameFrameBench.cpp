// One frame of the game scene: the frame's logic (input, components, tweens,
// the main queue) and drawing the whole screen into the 1280 × 720 software
// framebuffer — the slowest renderer the game can end up on. At 60 frames a
// second a frame has 16.7 ms. Three screens: the menu (a tinted full-screen
// background), the play screen in chords mode with a finger strumming, and
// the same screen with the effects popup open over the blurred game. The
// reference, run alongside, is a fixed amount of drawing that nothing in the
// game changes: a frame's figure over it says more than either alone on a
// machine whose load varies.
#include <benchmark/benchmark.h>

#include "GameSceneRun.h"

#include "game/GameManager.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "scenes/Scenes.h"
#include "ui/PopupManager.h"
#include "ui/UI.h"

namespace {

enum class Screen { Menu, Chords, ChordsWithEffects };

// A finger going down the strings (screen y 80–610 at x 500) and lifted at
// the bottom, one step a frame: every few frames a string is plucked.
class Strum {
  public:
    void Step() {
        constexpr float TOP = 90.0f;
        constexpr float BOTTOM = 600.0f;
        constexpr float STEP = 30.0f;
        if (!_down) {
            _y = TOP;
            platform::EventSystem::PointerDown(0, {500.0f, _y});
            _down = true;
            return;
        }
        _y += STEP;
        if (_y > BOTTOM) {
            platform::EventSystem::PointerUp(0, {500.0f, BOTTOM});
            _down = false;
            return;
        }
        platform::EventSystem::PointerMove(0, {500.0f, _y});
    }

  private:
    bool _down = false;
    float _y = 0.0f;
};

void Frames(benchmark::State& state, Screen screen) {
    bench::GameSceneRun run;
    if (screen != Screen::Menu) {
        Guitar::GameManager::mode.Set(Guitar::GameManager::Mode::Chords);
        ui::UI::instance->btnPlay();
        run.Settle(30);
        ui::UI::instance->applyChoose();
        run.Settle(30);
    }
    if (screen == Screen::ChordsWithEffects && ui::UI::instance->fxPopup) {
        ui::PopupManager::instance->Show(
            ui::UI::instance->fxPopup->GetComponent<platform::CanvasGroup>());
        run.Settle(30);
    }
    Strum strum;
    for (auto _ : state) {
        if (screen == Screen::Chords) strum.Step();
        run.loop.Frame(bench::FRAME);
        platform::Canvas::RenderScreen(*run.renderer);
    }
}

void BM_MenuFrame(benchmark::State& state) {
    Frames(state, Screen::Menu);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);

// The menu while its intro shakes all twelve string pictures: from 3.5 s of
// the scene, 120 frames, all within the last two seconds of the intro.
void BM_MenuFrameDuringIntro(benchmark::State& state) {
    bench::GameSceneRun run;
    run.Settle(210);
    for (auto _ : state) {
        run.loop.Frame(bench::FRAME);
        platform::Canvas::RenderScreen(*run.renderer);
    }
}
BENCHMARK(BM_MenuFrameDuringIntro)->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_GameFrame(benchmark::State& state) {
    Frames(state, Screen::Chords);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond);

// With a popup open the screen below it is shown halved and blurred in two
// passes, under the popup's dimmer. The chosen instrument's backlight pulses
// below it, so the part of the backdrop it reaches is made again each frame.
void BM_GameFrameWithBlurredPopup(benchmark::State& state) {
    Frames(state, Screen::ChordsWithEffects);
}
BENCHMARK(BM_GameFrameWithBlurredPopup)->Unit(benchmark::kMillisecond);

// The reference: one opaque picture of the framebuffer's size copied over it
// with blending, ten times, in the same software renderer.
void BM_ReferenceTenScreenCopies(benchmark::State& state) {
    auto renderer = platform::Renderer::Software(1280, 720);
    platform::Bitmap image(1280, 720);
    for (std::size_t i = 0; i < image.Bytes().size(); ++i)
        image.Bytes()[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (i * 7) % 251);
    auto texture = platform::Texture::FromImage(*renderer, image);
    const std::array<platform::Vec2, 4> corners{
        {{0.0f, 0.0f}, {1280.0f, 0.0f}, {1280.0f, 720.0f}, {0.0f, 720.0f}}};
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            renderer->DrawQuad(texture.get(), {0, 0, 1280, 720}, corners, {1, 1, 1, 1});
        renderer->Present();
    }
}
BENCHMARK(BM_ReferenceTenScreenCopies)->Unit(benchmark::kMillisecond);

}  // namespace
