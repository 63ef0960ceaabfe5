// The lines of a text, one at a time, for readers whose messages name a
// line: each without its "\n" and without a "\r" before it, numbered from 1.
// A text ending in "\n" ends on an empty line; an empty text is one empty
// line. any thread
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace platform {

class TextLines {
  public:
    explicit TextLines(std::string_view text) : _text(text) {}

    // The next line into `line`; false once every line has been given.
    bool Next(std::string_view& line) {
        if (_at > _text.size()) return false;
        const std::size_t end = std::min(_text.find('\n', _at), _text.size());
        line = _text.substr(_at, end - _at);
        _at = end + 1;
        ++_number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }
    // The number of the line Next gave last (0 before the first).
    int Number() const { return _number; }

  private:
    std::string_view _text;
    std::size_t _at = 0;
    int _number = 0;
};

}  // namespace platform
