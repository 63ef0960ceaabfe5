/*
 * Looks up a child without requiring a parent object, and fades an audio source out with an
 * optional final action.
 */
#include "util/Extensions.h"

#include <utility>

#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"

namespace util {

platform::GameObject* Extensions::Child(const platform::GameObject* object, std::string_view name) {
    return object ? object->Child(name) : nullptr;
}

platform::TweenPtr Extensions::Fade(platform::AudioSource& source, std::function<void()> action,
                                    float time) {
    platform::AudioSource* s = &source;
    return platform::Tween::To([s] { return s->volume(); }, [s](float v) { s->SetVolume(v); }, 0.0f,
                               time)
        ->SetTarget(s)
        ->OnComplete([s, action = std::move(action)] {
            if (action) {
                action();
            } else {
                s->Stop();
            }
            // Comes after the action or the stop, and sets full volume whatever the level was
            // before: a source faded from 0.5 ends at 1.
            s->SetVolume(1.0f);
        });
}

}  // namespace util
