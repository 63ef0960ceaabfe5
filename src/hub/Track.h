// One entry of the track catalog: a song the player can pick in the two song
// modes. Only the fields the loading path and the catalog need are here; the
// catalog adds what it derives from them.
//
// Tracks are shared by pointer: GameManager::track holds the catalog's own
// entry, so two selections of the same entry compare equal and unlocking an
// entry is seen by everyone holding it. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace Guitar {

struct Track {
    std::string name;
    int index = 0;
    bool unlocked = false;
    // Names the persisted unlock key of the track.
    std::string lockKey;
    // The bytes of the track's Standard MIDI File; may be empty.
    std::vector<std::uint8_t> ta;
    // The recorded backing track, if the track has one.
    std::shared_ptr<platform::AudioClip> clip;
};

}  // namespace Guitar
