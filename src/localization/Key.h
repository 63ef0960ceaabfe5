// The key of a dictionary entry or of a lookup: an ordered list of parts.
// A one-part key holds an element name; an entry of a file with extra
// attributes has the element name followed by the values of its extra
// attributes, in the file's extra attribute order.
//
// Keys compare part by part, exactly (case matters). Values; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace localization {

class Key {
  public:
    Key() = default;
    // A one-part key.
    Key(std::string part);  // NOLINT(google-explicit-constructor): a string is a key
    Key(const char* part);  // NOLINT(google-explicit-constructor)
    // A key with a copy of `parts`.
    Key(std::vector<std::string> parts);  // NOLINT(google-explicit-constructor)

    // The key's own list (not a copy).
    const std::vector<std::string>& allKeys() const { return _allKeys; }

    // "[" first part "]" then ", " part for every further part; "" for a
    // key without parts.
    std::string ToString() const;

    // Equality and hash of keys, for hashed containers.
    struct EqualityComparer {
        bool operator()(const Key& a, const Key& b) const;
        std::size_t operator()(const Key& key) const { return Hash(key); }
        // 19, then hash × 31 + the part's hash for each part, in wrapping
        // 32-bit arithmetic.
        static std::uint32_t Hash(const Key& key);
    };

  private:
    std::vector<std::string> _allKeys;
};

}  // namespace localization
