#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/math/Color.h"

namespace platform {

// Pixels in main memory: width × height, 8-bit straight (not premultiplied)
// RGBA, rows from the top. Readable at any time, which is what hit tests on
// a picture's transparent parts need. (Image is the UI widget that shows a
// Sprite; this is the plain pixel store under it.)
class Bitmap {
  public:
    Bitmap() = default;
    Bitmap(int width, int height);  // transparent black; empty for a size that is not positive
    // `rgba` must hold width × height × 4 bytes; otherwise the image is empty
    // (logged).
    Bitmap(int width, int height, std::vector<std::uint8_t> rgba);

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _width == 0 || _height == 0; }
    // 4 bytes a pixel, row after row from the top.
    const std::vector<std::uint8_t>& Bytes() const { return _rgba; }
    std::vector<std::uint8_t>& Bytes() { return _rgba; }

    // Row `y` counted from the top; outside the image: transparent black.
    Color Pixel(int x, int y) const;
    // Channels clamped to 0–1 and rounded; outside the image: nothing.
    void SetPixel(int x, int y, Color c);

    // PNG file output (screenshots, tests). False with a log line naming the
    // file on failure.
    bool SavePng(const std::filesystem::path& file) const;
    // PNG or SVG bytes (SVG at its own size, or scaled to fit `width` ×
    // `height` keeping its proportions when both are positive; a PNG always
    // at its own size). nullopt with a log line naming `what`.
    static std::optional<Bitmap> Decode(const std::vector<std::uint8_t>& bytes, const char* what,
                                        int width = 0, int height = 0);
    // Pixels made by Decode so far in this run, on any thread: shows where a
    // picture was decoded that need not have been.
    static std::uint64_t DecodedPixels();

  private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _rgba;
};

}  // namespace platform
