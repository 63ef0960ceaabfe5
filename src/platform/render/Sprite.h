#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/Bitmap.h"
#include "platform/render/Rect.h"

namespace platform {

class Renderer;
class Texture;

// A picture loaded from a PNG or SVG asset (Resources name, such as
// "images/wood"), with the rectangle of it that is drawn and the borders of
// nine-slice drawing. Its pixels stay readable (Pixels(), Alpha()).
//
// rect and border are in texels of the natural-size image; rect's y counts
// from the image's bottom row up (texture space as the hit-test maths of the
// widgets uses it). An SVG sprite is rasterised again at the size it is drawn,
// so it stays crisp when scaled; a PNG is drawn from one texture.
//
// An SVG costs little until it is drawn: its natural size comes from the
// document where it says so plainly, and its natural-size pixels are made on
// the first Pixels() or Alpha() and then kept.
//
// Main thread only.
class Sprite {
  public:
    struct Border {
        float left = 0, bottom = 0, right = 0, top = 0;
        bool operator==(const Border&) const = default;
    };

    // nullptr with a log line naming the asset and the fault.
    static std::shared_ptr<Sprite> Load(std::string_view assetName, Border border);
    static std::shared_ptr<Sprite> Load(std::string_view assetName) { return Load(assetName, {}); }
    // From pixels in memory (tests, generated pictures); rect defaults to the whole image.
    static std::shared_ptr<Sprite> FromImage(Bitmap image, Border border);
    static std::shared_ptr<Sprite> FromImage(Bitmap image) {
        return FromImage(std::move(image), {});
    }

    const std::string& Name() const { return _name; }
    // The natural size in texels (what rect and border count in).
    int Width() const { return _width; }
    int Height() const { return _height; }
    // The natural-size pixels; an SVG is rasterised on the first call (empty,
    // logged once, if that fails).
    const Bitmap& Pixels() const;
    Rect rect;
    Border border;

    // Alpha (0–1) of texel (u, v) of the natural-size image, v counted from the
    // bottom row; 0 outside the image.
    float Alpha(int u, int v) const;

    // The texture to draw this sprite with when the whole natural-size image,
    // at the scale it is drawn, would cover about `pixelWidth` × `pixelHeight`
    // output pixels (0 or less: natural size). Texels of rect scale with it:
    // a texture of another size than the natural one maps rect
    // proportionally. An SVG is rasterised, with its proportions, at a size
    // rounded up to a step (8 px up to 64, then an eighth of the next power
    // of two, at most 4096 on the longer side) so that nearby sizes share a
    // texture. Every size made stays cached while the sprite lives, so a
    // picture that shrinks or grows over frames (a dot fading out, a popup
    // zooming in) is rasterised once per size step, not again on every
    // pass: because the steps grow with the size, the textures of all the
    // steps up to a side add up to less than four times its texels (the
    // natural size once more at most). A returned texture is valid until
    // the sprite goes. nullptr when it cannot be made (logged once).
    const Texture* TextureFor(Renderer& renderer, int pixelWidth, int pixelHeight);

    ~Sprite();

  private:
    Sprite() = default;
    struct Cache;
    std::string _name;
    std::vector<std::uint8_t> _svgSource;  // empty for bitmaps
    int _width = 0;
    int _height = 0;
    // Made on first use for an SVG; the flag keeps a failed rasterisation
    // from being tried again on every hit test.
    mutable Bitmap _pixels;
    mutable bool _pixelsMade = false;
    std::unique_ptr<Cache> _cache;
};

}  // namespace platform
