#pragma once

#include <optional>

#include "platform/render/Rect.h"

namespace platform {

class Renderer;
class Texture;

// A pass over the picture of the lower canvases, between them and the
// upper ones (a popup layer over a blurred screen). Installed with
// Canvas::SetBackdrop. Main thread only.
//
// While BackdropActive() holds, Canvas::RenderScreen draws every canvas whose
// sortOrder is below BackdropSortOrder() into an offscreen picture of the
// screen's size (cleared to the stage colour first), hands that picture to
// RenderImage to draw onto the screen, and then draws the remaining
// canvases on top as usual. Otherwise the screen is drawn directly.
//
// RenderImage's picture is kept (drawn into a texture of the screen's size
// and copied to the screen each frame) and made again only when what the
// lower canvases draw changes — a graphic's place on the screen, drawn
// colour, clip or look (Graphic::LookKey), one appearing or going — or the
// screen's size, the renderer or the pass changes. When what the lower
// canvases draw changes over a small part of the screen only, that part of
// the offscreen picture is drawn again and RenderImagePart mends the kept
// one (RenderImage runs when it cannot). The plain unclipped
// colours (Images without a sprite, a popup's dimmer) that open the upper
// canvases are drawn onto the kept picture too, again only when they
// change, and not again on the screen. RenderImage must therefore depend
// on nothing but its source while BackdropActive() holds.
class CanvasBackdrop {
  public:
    virtual bool BackdropActive() const = 0;
    virtual int BackdropSortOrder() const = 0;
    // Draws `source` into `destination` (nullptr: the screen), replacing
    // what is there. The current target may be changed; the caller sets it
    // back afterwards.
    virtual void RenderImage(Renderer& renderer, const Texture& source, Texture* destination) = 0;
    // `destination` holds what the last RenderImage (or RenderImagePart)
    // made into it of an earlier source, and `source` differs from that one
    // only within `changed` (pixels, y down). Makes the destination what
    // RenderImage would make of `source`, redrawing only the pixels the
    // change can reach, and returns those (whole pixels); nullopt when it
    // cannot (nothing done: RenderImage must run). The current target may
    // be changed.
    virtual std::optional<Rect> RenderImagePart(Renderer& renderer, const Texture& source,
                                                Texture& destination, Rect changed) {
        (void)renderer, (void)source, (void)destination, (void)changed;
        return std::nullopt;
    }

  protected:
    ~CanvasBackdrop() = default;
};

}  // namespace platform
