#include "scenes/SceneComponents.h"

#include <cstddef>
#include <latch>

#include "audio/Sound.h"
#include "catalog/Tracks.h"
#include "game/GameManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/rx/ThreadPool.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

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

void SongModesView::OnCreate() {
    _mode = GM::mode.Subscribe(
        [this](GM::Mode mode) { gameObject().SetActive(mode != GM::Mode::Chords); });
}

void SongModesView::OnDestroy() {
    _mode.Dispose();
}

FirstTrack::FirstTrack() = default;
FirstTrack::~FirstTrack() = default;

void FirstTrack::OnCreate() {
    _play = GM::onPlay.Subscribe([this](platform::Signal) {
        if (GM::mode.Value() == GM::Mode::Chords || GM::track.Value()) return;
        if (!_catalog) _catalog = std::make_unique<catalog::Tracks>(catalog::Tracks::Load());
        if (!_catalog->guitarTracks.empty()) GM::track.Set(_catalog->guitarTracks.front());
    });
}

void FirstTrack::OnDestroy() {
    _play.Dispose();
}

}  // namespace scenes
