// The scenes of the game, by build index, built in code:
//
//   0  START  the privacy gate: the policy window on a first run, the game
//             scene at once once the policy was accepted (StartScene.h)
//   1  GAME   the game scene: menu, choose screen, game screen and popups
//             (GameScene.h)
//
// RegisterAll() hands both builders to SceneManager; the back ends then load
// build index 0. main thread
#pragma once

namespace scenes {

inline constexpr int START = 0;
inline constexpr int GAME = 1;

// Registers (or re-registers) the builders of every build index above.
void RegisterAll();

}  // namespace scenes
