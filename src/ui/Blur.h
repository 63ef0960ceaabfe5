// The background blur: while any of `popups` is open, everything drawn below
// the popups' canvas is shown blurred. main thread
//
// The engine has no cameras; the popups sit on a canvas of their own
// (`popupCanvas`) with a higher sortOrder than the screens. The component is
// the screen's backdrop pass (platform::CanvasBackdrop): while `blur` is on,
// the canvases below popupCanvas's sortOrder are drawn into a picture of the
// screen, which RenderImage blurs:
//
//   1. copy the picture into a temporary image of half its width and half
//      its height (integer halving: 1081 × 721 → 540 × 360), scaled down;
//   2. blur it along x (BlurPass pass 0) into a second image of that size;
//   3. blur that along y (pass 1) into a third image, and stretch that over
//      the destination (so both passes blur by the same radius).
//
// With `blur` off RenderImage copies the source unchanged (and the screen is
// drawn without the backdrop at all). The temporary images are kept for the
// next frame while the size stays the same.
//
// RenderImagePart mends the last destination after a change within a part
// of the source: each step is made again only where the change reaches (the
// halving one source texel, each blur pass four half-size texels along its
// axis, the stretch back one), from the images kept of the last picture.
// Only for sources of even width and height, where the halving maps each
// half-size texel onto exactly two source texels a side.
//
// At creation the component follows the activation of every object of
// `popups` (through an ActivationTrigger it puts on each) for its own life.
// On each change it recomputes whether any of them exists and is active in
// hierarchy; only when that value changes: `blur` := it, and `cam`, when
// set, is enabled exactly while the blur is on.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/rx/SubscriptionBag.h"
#include "platform/scene/Component.h"
#include "platform/ui/CanvasBackdrop.h"

namespace platform {
class Canvas;
class GameObject;
class Texture;
}  // namespace platform

namespace ui {

class Blur : public platform::Component, public platform::CanvasBackdrop {
  public:
    // The popups that turn the blur on.
    std::vector<platform::GameObject*> popups;
    // The popups' canvas: every canvas with a lower sortOrder is blurred.
    platform::Canvas* popupCanvas = nullptr;
    // Optional: enabled exactly while the blur is on.
    platform::Component* cam = nullptr;
    // The blur is on; false at construction.
    bool blur = false;

    Blur() = default;
    Blur(const Blur& other);
    ~Blur() override;

    // The size of the temporary images for a source of `width` × `height`.
    static std::pair<int, int> HalfSize(int width, int height);
    // The size of the temporary images the last blur went through; (0, 0)
    // before the first.
    std::pair<int, int> TemporarySize() const;

    bool BackdropActive() const override;
    int BackdropSortOrder() const override;
    void RenderImage(platform::Renderer& renderer, const platform::Texture& source,
                     platform::Texture* destination) override;
    std::optional<platform::Rect> RenderImagePart(platform::Renderer& renderer,
                                                  const platform::Texture& source,
                                                  platform::Texture& destination,
                                                  platform::Rect changed) override;

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

  private:
    struct Followed {
        platform::GameObject* object;
        // The object's trigger still exists, so the object does.
        std::shared_ptr<const bool> alive;
        bool destroyed = false;
    };

    void Recompute();
    void Apply(bool on);

    std::vector<std::shared_ptr<Followed>> _followed;
    platform::SubscriptionBag _subscriptions;
    std::unique_ptr<platform::Texture> _half;     // the source halved
    std::unique_ptr<platform::Texture> _blurred;  // that blurred along x
    std::unique_ptr<platform::Texture> _final;    // and then along y
    // A stretch of part of _final back to the source's size, with a margin.
    std::unique_ptr<platform::Texture> _stretched;
    // The destination the images above were last made for (nullptr: none;
    // not dereferenced), and the size of that source.
    const platform::Texture* _madeFor = nullptr;
    int _madeWidth = 0;
    int _madeHeight = 0;
};

}  // namespace ui
