// A running digest of values, to tell cheaply whether something drawn has
// changed since the last frame (not for security). Any thread; one object
// per user.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/math/Color.h"

namespace platform {

class Digest {
  public:
    Digest& Add(std::uint64_t v) {
        // One step of a 64-bit mix (splitmix64's finaliser) over the sum.
        std::uint64_t x = _value ^ (v + 0x9e3779b97f4a7c15ULL + (_value << 6) + (_value >> 2));
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        _value = x ^ (x >> 31);
        return *this;
    }
    Digest& Add(float v) {
        return Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v)));
    }
    Digest& Add(const void* p) {
        return Add(static_cast<std::uint64_t>(std::bit_cast<std::uintptr_t>(p)));
    }
    Digest& Add(std::string_view s) {
        return Add(static_cast<std::uint64_t>(std::hash<std::string_view>{}(s)));
    }
    Digest& Add(Color c) { return Add(c.r).Add(c.g).Add(c.b).Add(c.a); }

    std::size_t Value() const { return static_cast<std::size_t>(_value); }

  private:
    std::uint64_t _value = 0;
};

}  // namespace platform
