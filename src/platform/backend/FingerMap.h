#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// Gives touching fingers the pointer ids the game sees: 0, 1, 2… in the
// order they went down, a lifted finger's id going to the next finger down
// (the lowest free id first). `key` is whatever names a finger where it comes
// from (an SDL finger id, a script's finger label). main thread
class FingerMap {
  public:
    // The id of a finger going down; a key already down keeps its id.
    int Down(std::int64_t key);
    // The id of a finger that is down, if it is.
    std::optional<int> Find(std::int64_t key) const;
    // Frees the id of a finger going up; nullopt if it was not down.
    std::optional<int> Up(std::int64_t key);
    // The lowest id no finger holds.
    int NextFree() const;
    bool Empty() const { return _down.empty(); }

  private:
    struct Finger {
        std::int64_t key;
        int id;
    };
    std::vector<Finger> _down;
};

}  // namespace platform
