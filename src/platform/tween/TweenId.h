#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// What identifies a tween for TweenManager::Kill: nothing, a whole number, a
// string or an object's address (a component names its own tweens by
// itself). Ids of different kinds never compare equal; the empty id matches
// no tween. Any thread.
class TweenId {
  public:
    TweenId() = default;
    TweenId(std::nullptr_t) {}
    template <std::integral T>
    TweenId(T number) : _value(static_cast<long long>(number)) {}
    TweenId(const char* text) : TweenId(std::string_view(text ? text : "")) {}
    TweenId(std::string_view text) : _value(std::string(text)) {}
    TweenId(std::string text) : _value(std::move(text)) {}
    template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>) TweenId(const T* object)
        : _value(object ? Value(static_cast<const void*>(object)) : Value()) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(_value); }
    bool operator==(const TweenId&) const = default;

  private:
    using Value = std::variant<std::monostate, long long, std::string, const void*>;
    Value _value;
};

}  // namespace platform
