/*
 * Builds keys from their parts and gives them the text form, equality and hash that logs and
 * hashed containers need.
 */
#include "localization/Key.h"

#include <functional>
#include <string_view>
#include <utility>

namespace localization {

Key::Key(std::string part) : _allKeys{std::move(part)} {}

Key::Key(const char* part) : _allKeys{std::string(part)} {}

Key::Key(std::vector<std::string> parts) : _allKeys(std::move(parts)) {}

std::string Key::ToString() const {
    if (_allKeys.empty()) return {};
    std::string text = "[" + _allKeys.front() + "]";
    for (std::size_t i = 1; i < _allKeys.size(); ++i) text += ", " + _allKeys[i];
    return text;
}

bool Key::EqualityComparer::operator()(const Key& a, const Key& b) const {
    return a._allKeys == b._allKeys;
}

// Part order counts, as it does in the comparison. A key without parts hashes to 19; a one-part
// key gives 19 × 31 = 589 plus the part's hash, wrapped to 32 bits.
std::uint32_t Key::EqualityComparer::Hash(const Key& key) {
    std::uint32_t hash = 19;
    for (const std::string& part : key._allKeys) {
        hash = hash * 31u + static_cast<std::uint32_t>(std::hash<std::string_view>{}(part));
    }
    return hash;
}

}  // namespace localization
