#include "catalog/XPrefs.h"

#include <algorithm>

#include "platform/store/PlayerPrefs.h"

namespace catalog {

namespace {

// The pieces of `list` between the separators, in order.
std::vector<std::string> Split(std::string_view list, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = list.find(separator, start);
        pieces.emplace_back(list.substr(start, end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

std::string TrackKey(std::string_view lockKey) {
    return std::string(XPrefs::TRACK_PREFIX) + std::string(lockKey);
}

}  // namespace

std::vector<std::string> XPrefs::trackKeys() {
    std::vector<std::string> keys;
    for (const std::string& name : Split(tracks, '|')) keys.push_back(TrackKey(name));
    return keys;
}

std::vector<std::string> XPrefs::freeChords() {
    return Split(c6, ' ');
}

std::vector<std::string> XPrefs::chordsKeys() {
    std::vector<std::string> keys;
    for (const std::string& chord : freeChords()) {
        for (int mode = 0; mode < MODES; ++mode) keys.push_back(ChordKey(mode, chord));
    }
    return keys;
}

std::vector<std::string> XPrefs::prefsKeys() {
    std::vector<std::string> keys = trackKeys();
    const std::vector<std::string> chords = chordsKeys();
    keys.insert(keys.end(), chords.begin(), chords.end());
    return keys;
}

std::string XPrefs::ChordKey(int mode, std::string_view chord) {
    return CHORD_PREFIX + std::to_string(mode) + std::string(chord);
}

void XPrefs::Init() {
    using platform::PlayerPrefs;
    if (PlayerPrefs::HasKey(inited_key)) return;
    // The marker and the seeds reach the disk together: written one by one,
    // a start killed after the marker would leave the install without its
    // seeds for good (the instruments never locked, the free chords' keys
    // missing).
    PlayerPrefs::Batch batch;
    PlayerPrefs::SetString(inited_key, INITED_VALUE);
    const std::vector<std::string> earlier = prefsKeys();
    if (std::any_of(earlier.begin(), earlier.end(),
                    [](const std::string& key) { return PlayerPrefs::HasKey(key); }))
        return;
    for (const std::string& key : chordsKeys()) PlayerPrefs::SetInt(key, 1);
    for (const char* key : ITEM_KEYS) PlayerPrefs::SetString(key, ITEM_LOCKED);
}

bool XPrefs::IsTrackLocked(std::string_view lockKey) {
    return platform::PlayerPrefs::GetInt(TrackKey(lockKey), 0) == 0;
}

void XPrefs::OpenTrack(std::string_view lockKey) {
    platform::PlayerPrefs::SetInt(TrackKey(lockKey), 1);
}

}  // namespace catalog
