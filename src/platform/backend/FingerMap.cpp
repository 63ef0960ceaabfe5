/*
 * Keeps a short list of the fingers that are down and searches it for every lookup, so an id is in
 * use exactly while its entry is in the list.
 */
#include "platform/backend/FingerMap.h"

#include <algorithm>

namespace platform {

int FingerMap::Down(std::int64_t key) {
    if (auto id = Find(key)) return *id;
    const int id = NextFree();
    _down.push_back({key, id});
    return id;
}

std::optional<int> FingerMap::Find(std::int64_t key) const {
    for (const Finger& f : _down)
        if (f.key == key) return f.id;
    return std::nullopt;
}

std::optional<int> FingerMap::Up(std::int64_t key) {
    auto it =
        std::find_if(_down.begin(), _down.end(), [&](const Finger& f) { return f.key == key; });
    if (it == _down.end()) return std::nullopt;
    const int id = it->id;
    _down.erase(it);
    return id;
}

int FingerMap::NextFree() const {
    // With ids 0 and 2 held, 0 is taken and 1 is returned.
    int id = 0;
    while (std::any_of(_down.begin(), _down.end(), [&](const Finger& f) { return f.id == id; }))
        ++id;
    return id;
}

}  // namespace platform
