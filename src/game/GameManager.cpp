#include "game/GameManager.h"

namespace Guitar {

void GameManager::OnCreate() {
    instance = this;
}

void GameManager::OnFirstActive() {}

}  // namespace Guitar
