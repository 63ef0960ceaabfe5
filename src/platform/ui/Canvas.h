#pragma once

#include <functional>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/ui/DrawState.h"

namespace platform {

class CanvasBackdrop;
class Graphic;
class Renderer;
class RectTransform;

// The root of a UI tree: put on a root object, it makes that object's
// RectTransform the reference canvas scaled to the screen by height. Main
// thread only.
//
// Canvas space: units of the reference canvas, x right, y up, origin at the
// lower left of the screen; REFERENCE_HEIGHT units high, as wide as the
// screen's aspect gives. ScaleFactor() = screen height in pixels /
// REFERENCE_HEIGHT. Screen points (pointer events) are pixels, x right,
// y down, origin top left: screen (x, y) is canvas (x, H − y) / scale.
//
// Drawing order: active canvases by sortOrder (ties in hierarchy order),
// each drawing its subtree in hierarchy order, parents before children, so
// later siblings lie on top. Raycasts take the reverse of this order. A
// Canvas below another Canvas is part of the outer one's tree.
class Canvas : public Component {
  public:
    static constexpr float REFERENCE_HEIGHT = 720.0f;
    static constexpr int DEFAULT_SCREEN_WIDTH = 1280;
    static constexpr int DEFAULT_SCREEN_HEIGHT = 720;

    Canvas();
    Canvas(const Canvas& other);
    ~Canvas() override;

    // The output size in pixels; the back end calls it at start and whenever
    // the window changes. Applies to every canvas, also those made later.
    // Sizes below 1 pixel count as 1.
    static void SetScreenSize(int widthPx, int heightPx);
    static int ScreenWidth();
    static int ScreenHeight();
    static float ScaleFactor();
    // The canvas size in canvas units.
    static Vec2 CanvasSize();

    int sortOrder = 0;

    RectTransform& rectTransform();

    // Every graphic that would be drawn this frame, in drawing order, with
    // its DrawState. Only active objects, active-and-enabled components.
    using GraphicVisitor = std::function<void(Graphic&, const DrawState&)>;
    static void VisitGraphics(const GraphicVisitor& visit);

    // Draws every active canvas (see drawing order) with `renderer`.
    static void RenderAll(Renderer& renderer);
    // The whole screen of a frame: the window or framebuffer cleared to the
    // stage colour, then every canvas, through the backdrop when one is
    // installed and active (see CanvasBackdrop). What both back ends draw.
    static constexpr Color STAGE = Color::FromRgb(0x10131c);
    static void RenderScreen(Renderer& renderer);

    // The one backdrop pass of the screen (nullptr: none). Whoever installs
    // it clears it before it goes.
    static void SetBackdrop(CanvasBackdrop* backdrop);
    static CanvasBackdrop* Backdrop();

    // Back to the start of the run: the default screen size and no backdrop
    // pass (for tests and fresh runs; the pass's component may be gone).
    static void ResetRunState();

  protected:
    void OnCreate() override;

  private:
    // Draws the active root canvases for which `include(sortOrder)` holds:
    // the graphics whose index in their drawing order `draws` takes (none
    // given: all).
    static void RenderRoots(Renderer& renderer, const std::function<bool(int)>& include,
                            const std::function<bool(std::size_t)>& draws = {});
    static void VisitRoots(const GraphicVisitor& visit, const std::function<bool(int)>& include);
    void ApplyScreen();
    bool _created = false;
};

}  // namespace platform
