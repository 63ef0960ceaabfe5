// What the game asks of the browser page it runs in (web builds only; the
// page's side is web/fretline-pre.js). main thread
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::browser {

// True inside the page; false elsewhere (the headless runner under node).
bool InPage();

// Opens `url` in a new tab. False when the page refused (a pop-up blocker).
bool OpenUrl(std::string_view url);

// Hands the file to the browser's share sheet with `text`, where the
// browser has one that takes files; otherwise the browser downloads it.
// False, with a log line, when the file cannot be read.
bool ShareFile(const std::filesystem::path& file, std::string_view mimeType, std::string_view text);

// The data folder changed: the page copies it to the browser's storage (at
// once, or as soon as the copy under way ends).
void PersistData();

// The game has ended: the page goes back to where the player came from.
void LeavePage();

}  // namespace platform::browser
