/*
 * Plays a clip on the component's source; a null source or clip is ignored.
 */
#include "audio/Audio.h"

namespace Midi {

void Audio::Play(const std::shared_ptr<platform::AudioClip>& clip) {
    if (source && clip) source->PlayOneShot(clip);
}

}  // namespace Midi
