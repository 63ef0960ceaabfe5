#pragma once

#include <array>
#include <memory>
#include <optional>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Rect.h"

struct SDL_Renderer;
struct SDL_Vertex;
struct SDL_Window;

namespace platform {

class Texture;

// Draws into the window (or a software framebuffer) with SDL_Renderer. All
// coordinates are output pixels of the current target, x right, y down,
// origin top left. Colours are straight alpha and multiply the texture.
// Main thread only.
class Renderer {
  public:
    // A hardware renderer with vsync for `window`, or SDL's software renderer
    // for the window when there is no hardware one (logged); nullptr (logged)
    // when SDL can make neither.
    static std::unique_ptr<Renderer> ForWindow(SDL_Window* window);
    // A software renderer drawing into a framebuffer of its own
    // (headless runs, tests).
    static std::unique_ptr<Renderer> Software(int width, int height);
    ~Renderer();

    // The renderer the current frame draws with (set by the back end); reset
    // to nullptr when that renderer is destroyed.
    static Renderer* Current();
    static void SetCurrent(Renderer* renderer);

    SDL_Renderer* Sdl() const;
    // Size of the current target in pixels.
    int Width() const;
    int Height() const;

    // The whole target, ignoring clipping.
    void Clear(Color color);
    // `texture`'s texels `source` (pixel rect of the texture, y down; nullptr
    // texture: a plain colour) onto the quad with `corners` in the order top
    // left, top right, bottom right, bottom left.
    void DrawQuad(const Texture* texture, Rect source, const std::array<Vec2, 4>& corners,
                  Color color);
    void FillRect(Rect pixels, Color color);

    // Clipping: drawing is limited to the intersection of the pushed rects
    // (edges rounded to whole pixels; an empty intersection draws nothing).
    // The window and each render target have a stack of their own: SetTarget
    // to a texture starts an empty one, SetTarget(nullptr) returns to the
    // window's. PopClip on an empty stack is logged and ignored.
    void PushClip(Rect pixels);
    void PopClip();

    // Draw into `target` (a Texture::CreateTarget texture of this renderer)
    // until set back to nullptr (the window / framebuffer). Another texture is
    // refused (logged). Destroying the current target sets it back to nullptr.
    void SetTarget(Texture* target);
    Texture* Target() const;
    // Copies `source` onto the whole of the current target, scaled (linear
    // filtering), replacing what was there, alpha included.
    void Blit(const Texture& source);
    // Copies the `from` pixels of `source` (pixel rect, y down) onto the
    // `to` pixels of the current target, scaled (linear filtering),
    // replacing what was there, alpha included; the rest of the target
    // keeps its pixels.
    void BlitPart(const Texture& source, Rect from, Rect to);
    // A soft blur of `source` into the current target, which it replaces: one
    // pass blurs along x (pass 0), the other along y (pass 1). `source` is
    // scaled to the target and filtered with a 9-tap binomial kernel
    // (σ ≈ 1.4 target pixels, edges clamped). The result is opaque: the source
    // as seen over black. Run the two passes through two targets for a 2-D blur.
    // With `area` (target pixels), only the pixels there need making again:
    // a software renderer then leaves the rest of the target as it was
    // (others may make the whole target).
    void BlurPass(const Texture& source, int pass, const std::optional<Rect>& area = {});

    // The pixels of the current target (empty, logged, if SDL cannot read them).
    Bitmap ReadPixels();
    // Shows the frame (window renderers); software ones only finish drawing.
    void Present();

  private:
    friend class Texture;
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    // Bookkeeping of the textures made with this renderer (Texture calls these).
    void Adopt(Texture& texture);
    void Release(Texture& texture);
    // A software renderer keeps small pictures' pixels too, so that it can
    // copy them onto its framebuffer itself (DrawCopyFromMemory).
    void KeepInMemory(const Texture& texture, const Bitmap& image);
    // Draws the whole of `texture`, untinted, onto the framebuffer at its
    // own size from the pixels kept in memory, with the bytes SDL's software
    // blitter would write; false (nothing drawn) for any other draw, which
    // SDL then does. Copying a picture's opaque stretches and skipping its
    // clear ones costs a fraction of blending every texel.
    bool DrawCopyFromMemory(const Texture& texture, const std::array<Vec2, 4>& corners);
    // Clears a new render target to transparent black.
    void Blank(Texture& target);
    void ApplyClip();
    // The quad with `corners` lies wholly outside the current clip rect (or
    // the target without one): drawing it could change no pixel. NaN
    // corners count as inside (SDL decides).
    bool OutsideDrawingArea(const std::array<Vec2, 4>& corners) const;
    // Draws the tinted quad `vertices` of `texture` from a baked copy when
    // it covers the whole target and such a copy exists; false: not drawn.
    bool DrawBakedCover(const Texture& texture, const SDL_Vertex (&vertices)[4]);
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
