#pragma once

#include <memory>
#include <string_view>

#include "platform/math/Vector.h"

namespace platform {

class Renderer;
class Texture;

// A TrueType face at one pixel size (SDL_ttf), from a font asset
// ("fonts/DejaVuSans", "fonts/DejaVuSans-Bold"). Text is UTF-8; Cyrillic is
// covered by the shipped face. Faces are cached by name and size for the run.
// Main thread only.
class Font {
  public:
    static constexpr int MAX_RUNS = 256;

    // nullptr with a log line naming the asset when it cannot be opened (or
    // the size is not positive). Failures are not cached (an asset may
    // appear later), but each is logged once.
    static std::shared_ptr<Font> Get(std::string_view assetName, int pixelSize);

    int PixelSize() const;
    int LineHeight() const;  // the face's recommended line spacing
    int Ascent() const;
    // Width and height in pixels of `utf8` on one line.
    Vec2 Measure(std::string_view utf8) const;

    // White text of `utf8` on transparent (tint it when drawing), cached by
    // text: the last MAX_RUNS texts stay (least recently used go first), and a
    // returned texture is valid while its text is in the cache. nullptr for
    // empty text or when it cannot be rendered (logged once per text).
    const Texture* Run(Renderer& renderer, std::string_view utf8);

    ~Font();

  private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
