// The game scene loaded for a frame benchmark: a data folder of its own, no
// interstitial in the way, a 1280 × 720 software framebuffer, and half a
// second of frames run. On its way out the whole run's state goes back to
// start-up, so what one benchmark chose (a mode, a song) never reaches the
// next. main thread
#pragma once

#include <memory>

#include "TempDataDir.h"

#include "platform/ads/MobileAds.h"
#include "platform/backend/MainLoop.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "scenes/RunState.h"
#include "scenes/Scenes.h"

namespace bench {

inline constexpr float FRAME = 1.0f / 60.0f;

class GameSceneRun {
  public:
    GameSceneRun() {
        platform::MobileAds::SetFillMode(platform::AdKind::Interstitial,
                                         platform::AdFillMode::NoFill);
        scenes::RegisterAll();
        platform::SceneManager::LoadNow(scenes::GAME);
        renderer = platform::Renderer::Software(1280, 720);
        platform::Canvas::SetScreenSize(1280, 720);
        Settle(30);
    }
    ~GameSceneRun() { scenes::ResetRunState(); }
    GameSceneRun(const GameSceneRun&) = delete;
    GameSceneRun& operator=(const GameSceneRun&) = delete;

    void Settle(int frames) {
        for (int i = 0; i < frames; ++i) loop.Frame(FRAME);
    }

    TempDataDir data;
    std::unique_ptr<platform::Renderer> renderer;
    platform::MainLoop loop;
};

}  // namespace bench
