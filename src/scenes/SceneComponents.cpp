#include "scenes/SceneComponents.h"

#include <algorithm>
#include <cstddef>

#include "audio/MIDIPlayer.h"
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

SampleLoader::~SampleLoader() {
    CancelPending();
}

void SampleLoader::LoadAll(const std::vector<std::shared_ptr<platform::AudioClip>>& clips) {
    // Loads that have ended need no calling off: the list holds only what a
    // bank switched to since may still have in flight.
    std::erase_if(_reserved, [](const std::shared_ptr<platform::AudioClip>& clip) {
        return clip->loadState() != platform::AudioClip::LoadState::Loading;
    });
    for (const auto& clip : clips) {
        if (!clip || clip->loadState() != platform::AudioClip::LoadState::Unloaded) continue;
        if (!clip->Reserve()) continue;
        _reserved.push_back(clip);
        // The job holds the clip, not the loader: once the loader has
        // called the load off, the job finds nothing to run.
        platform::ThreadPool::Shared().Submit([clip] { clip->RunReserved(); });
    }
}

void SampleLoader::CancelPending() {
    for (const auto& clip : _reserved) clip->CancelReserved();
    _reserved.clear();
}

void SampleLoader::OnCreate() {
    _guitar = GM::guitar.Subscribe([this](GM::Guitar guitar) {
        for (Midi::Sound* bank : banks) {
            if (!bank) continue;
            if (bank->guitar == guitar) {
                LoadAll(bank->clips);
            } else if (Midi::MIDIPlayer* player = Midi::MIDIPlayer::instance) {
                // A bank not in use lets its samples go once its last
                // notes have rung out; choosing it again loads them anew.
                player->WhenSilent(bank, [bank] { bank->ReleaseSamples(); });
            }
        }
    });
}

void SampleLoader::OnDestroy() {
    _guitar.Dispose();
    CancelPending();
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

void SongModesView::OnCreate() {
    _mode = GM::mode.Subscribe(
        [this](GM::Mode mode) { gameObject().SetActive(mode != GM::Mode::Chords); });
}

void SongModesView::OnDestroy() {
    _mode.Dispose();
}

}  // namespace scenes
