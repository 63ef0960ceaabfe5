#include "scenes/SceneComponents.h"

#include <algorithm>
#include <cstddef>
#include <latch>

#include "audio/Sound.h"
#include "game/GameManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/rx/ThreadPool.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace scenes {

namespace {

using GM = Guitar::GameManager;

}  // namespace

void SampleLoader::LoadAll(const std::vector<std::shared_ptr<platform::AudioClip>>& clips) {
    std::vector<std::shared_ptr<platform::AudioClip>> pending;
    for (const auto& clip : clips) {
        if (clip && clip->loadState() == platform::AudioClip::LoadState::Unloaded)
            pending.push_back(clip);
    }
    if (pending.empty()) return;
    std::latch done(static_cast<std::ptrdiff_t>(pending.size()));
    for (const auto& clip : pending) {
        platform::ThreadPool::Shared().Submit([clip, &done] {
            clip->Load();
            done.count_down();
        });
    }
    done.wait();
}

void SampleLoader::OnCreate() {
    _guitar = GM::guitar.Subscribe([this](GM::Guitar guitar) {
        for (Midi::Sound* bank : banks) {
            if (bank && bank->guitar == guitar) LoadAll(bank->clips);
        }
    });
}

void SampleLoader::OnDestroy() {
    _guitar.Dispose();
}

void StringPictures::OnCreate() {
    _guitar = GM::guitar.Subscribe([this](GM::Guitar guitar) {
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            if (pictures[i] == nullptr) continue;
            if (guitar == GM::Guitar::Bass) {
                pictures[i]->sprite = bass;
            } else {
                pictures[i]->sprite = i < 3 ? wound : plain;
            }
        }
    });
}

void StringPictures::OnDestroy() {
    _guitar.Dispose();
}

float ContentHeight::Needed() const {
    float height = 2 * padding;
    int rows = 0;
    for (int i = 0; i < gameObject().ChildCount(); ++i) {
        platform::GameObject* child = gameObject().Child(i);
        if (!child->activeSelf() || child->IsDestroyRequested()) continue;
        auto* rect = dynamic_cast<platform::RectTransform*>(&child->transform());
        if (!rect) continue;
        height += rect->Size().y;
        ++rows;
    }
    if (rows > 1) height += spacing * static_cast<float>(rows - 1);
    return std::max(height, minHeight);
}

void ContentHeight::OnFrame() {
    auto* rect = dynamic_cast<platform::RectTransform*>(&transform());
    if (!rect) return;
    const float needed = Needed();
    if (rect->Size().y != needed) rect->SetSizeWithCurrentAnchors(1, needed);
}

}  // namespace scenes
