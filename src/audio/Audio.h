// Plays a clip once on the audio source it refers to, overlapping whatever
// that source already plays; for buttons and animations of the scene.
// main thread
#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Component.h"

namespace Midi {

class Audio : public platform::Component {
  public:
    explicit Audio(platform::AudioSource* target = nullptr) : source(target) {}

    // The source it plays on (the scene's); nothing plays while it is null.
    platform::AudioSource* source = nullptr;

    void Play(const std::shared_ptr<platform::AudioClip>& clip);
};

}  // namespace Midi
