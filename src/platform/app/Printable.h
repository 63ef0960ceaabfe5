// Outside input made safe to echo in a message: control bytes (and DEL) are
// written as \xNN, a backslash as "\\", and the text is cut after `maxBytes`
// bytes with "..." after it, so one bad line cannot flood a terminal or a log.
// UTF-8 above ASCII is kept as it is (messages may quote Russian text).
//
// any thread
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr std::size_t PRINTABLE_MAX_BYTES = 200;

std::string Printable(std::string_view text, std::size_t maxBytes = PRINTABLE_MAX_BYTES);

}  // namespace platform
