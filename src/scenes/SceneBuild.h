// Placement helpers for the scenes laid out in code. Every position is in
// reference units of the 1280 × 720 canvas as the layout tables give them:
// x to the right, y DOWN from the top of the parent's rect. The helpers turn
// that into the canvas's y-up anchored placement.
//
// Called from scene builders only (before any hook of the new objects has
// run). main thread
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAnchor.h"
#include "ui/tween/AlphaTween.h"
#include "ui/tween/MoveTween.h"
#include "ui/tween/Sequenser.h"

namespace scenes {

// The look of the game (see the screens' colour table).
inline constexpr platform::Color STAGE = platform::Canvas::STAGE;
inline constexpr platform::Color IVORY = platform::Color::FromRgb(0xf5ecd7);
inline constexpr platform::Color AMBER = platform::Color::FromRgb(0xffb000);
inline constexpr platform::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr platform::Color CLEAR{1.0f, 1.0f, 1.0f, 0.0f};

// The smallest side of anything the player touches.
inline constexpr float MIN_TOUCH = 48.0f;

// The strip the ads SDK draws the banner over: nothing interactive goes there.
inline constexpr float BANNER_TOP = 660.0f;

// A new object under `parent` with a RectTransform whose rect is x, y (from
// the top left of the parent's rect, y down), w × h.
platform::GameObject* Place(platform::Scene& scene, std::string name, platform::GameObject* parent,
                            float x, float y, float w, float h);

// A new object whose rect fills the parent's rect, inset by `inset` on each
// side.
platform::GameObject* Fill(platform::Scene& scene, std::string name, platform::GameObject* parent,
                           float inset = 0.0f);

// A picture by asset name ("images/ui/button"), or null (logged by the
// loader) when the asset is missing; the borders are in the picture's own
// units. While a PictureCache lives, repeated loads of one name and border
// share one picture.
std::shared_ptr<platform::Sprite> Picture(std::string_view asset,
                                          platform::Sprite::Border border = {});

// Shares the pictures loaded during one scene build (a builder makes one on
// its stack). Pictures hold textures of the renderer they were drawn with,
// so nothing keeps them past the build but the scene's own images.
class PictureCache {
  public:
    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

  private:
    friend std::shared_ptr<platform::Sprite> Picture(std::string_view asset,
                                                     platform::Sprite::Border border);
    struct Impl;
    std::unique_ptr<Impl> _impl;
    PictureCache* _outer;
};

// An Image on `object`: the picture (sliced when it has borders), tinted
// `color`. A missing picture leaves a plain block of `color`.
platform::Image* AddImage(platform::GameObject* object, std::string_view asset,
                          platform::Sprite::Border border = {}, platform::Color color = WHITE);

// A label filling `object`'s rect.
struct TextStyle {
    float size = 28.0f;
    bool bold = false;
    platform::Color color = IVORY;
    platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter;
    bool wrap = true;
};
platform::Text* AddText(platform::GameObject* object, std::string text, const TextStyle& style);

// A button on `object` pressing `target` (its picture), with the click sound
// and then `action` as its scene listeners. `object` must already carry its
// picture (or `target` an Image of a child).
platform::Button* AddButton(platform::GameObject* object, platform::Image* target,
                            std::function<void()> action);

// A Text child named "Label" filling the button's rect.
platform::Text* AddLabel(platform::GameObject* button, std::string text, const TextStyle& style);

// Entrances, laid out as tween components. Offsets are in layout units
// (x right, y down) from where the object was placed; the object must sit in
// a parent of fixed size (any Place'd one), so that its place does not move
// with the window.
//
// A slide of `target`'s object from `offset` into its place over `seconds`,
// joining `on`'s sequence by `type` (or playing by itself when `on` has no
// Sequenser). With `target` null it slides `on` itself and blocks no input;
// with a target, the target's own graphics take no input while it slides.
ui::MoveTween* SlideIn(platform::GameObject* on, platform::Component* target, platform::Vec2 offset,
                       float seconds, ui::AddType type = ui::AddType::Append,
                       platform::Ease ease = platform::Ease::OutCubic);
// A fade of `target` (a canvas group, an image, a label; null: `on`'s own)
// from 0 to 1 over `seconds`, joining by `type`.
ui::AlphaTween* FadeIn(platform::GameObject* on, platform::Component* target, float seconds,
                       ui::AddType type = ui::AddType::Join);
// How far and how long a popup's panel drops into place when it opens.
inline constexpr float PANEL_DROP = 30.0f;
inline constexpr float PANEL_DROP_SECONDS = 0.25f;

// A Sequenser that plays `on`'s entrance each time it is shown.
ui::Sequenser* Entrance(platform::GameObject* on);

}  // namespace scenes
