/*
 * Makes the objects of scenes built in code and puts pictures, labels, buttons and tweens on them.
 * Place and Fill create an object with its RectTransform; the other helpers add components to an
 * object the caller already has, AddLabel making its child through Fill first. Image loads go
 * through Picture, which shares results by way of currentCache, the one piece of state here.
 * Without a live PictureCache, Picture loads anew on each call.
 */
#include "scenes/SceneBuild.h"

#include <map>
#include <tuple>
#include <utility>

#include "ui/UI.h"

namespace scenes {

namespace {

using namespace platform;

PictureCache* currentCache = nullptr;

}  // namespace

struct PictureCache::Impl {
    using Key = std::tuple<std::string, float, float, float, float>;
    // The key includes the borders, so one asset asked for with two different borders gives two
    // entries.
    std::map<Key, std::shared_ptr<Sprite>> pictures;
};

PictureCache::PictureCache() : _impl(std::make_unique<Impl>()), _outer(currentCache) {
    currentCache = this;
}

// Puts the enclosing cache back, so nested caches must end in reverse order of creation, as stack
// objects do; otherwise currentCache would point at a destroyed one.
PictureCache::~PictureCache() {
    currentCache = _outer;
}

GameObject* Place(Scene& scene, std::string name, GameObject* parent, float x, float y, float w,
                  float h) {
    GameObject* object = scene.CreateObject(std::move(name), parent);
    // Anchored at the parent's top left with the pivot at the rect's own top
    // left, so the anchored position is (x, −y) in the y-up canvas space.
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetPivot({0, 1});
    rect->SetSizeDelta({w, h});
    // A rect placed at y 150 gets the anchored position −150, that is 150 units below the parent's
    // top.
    rect->SetAnchoredPosition({x, -y});
    return object;
}

GameObject* Fill(Scene& scene, std::string name, GameObject* parent, float inset) {
    GameObject* object = scene.CreateObject(std::move(name), parent);
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetPivot({0.5f, 0.5f});
    // With the anchors on the parent's corners this is added to the parent's size: inset 10 in a
    // 200 × 100 parent gives −20, so 180 × 80, centred.
    rect->SetSizeDelta({-2 * inset, -2 * inset});
    rect->SetAnchoredPosition({0, 0});
    return object;
}

std::shared_ptr<Sprite> Picture(std::string_view asset, Sprite::Border border) {
    if (currentCache == nullptr) return Sprite::Load(asset, border);
    const PictureCache::Impl::Key key{std::string(asset), border.left, border.bottom, border.right,
                                      border.top};
    auto& pictures = currentCache->_impl->pictures;
    if (auto found = pictures.find(key); found != pictures.end()) return found->second;
    // A missing picture is remembered too, so it is reported once a build.
    return pictures[key] = Sprite::Load(asset, border);
}

Image* AddImage(GameObject* object, std::string_view asset, Sprite::Border border, Color color) {
    auto* image = object->AddComponent<Image>();
    // An empty name never reaches the loader: it asks for a plain block of colour.
    image->sprite = asset.empty() ? nullptr : Picture(asset, border);
    image->type = border == Sprite::Border{} ? Image::Type::Simple : Image::Type::Sliced;
    image->color = color;
    return image;
}

Text* AddText(GameObject* object, std::string text, const TextStyle& style) {
    auto* label = object->AddComponent<Text>();
    label->text = std::move(text);
    label->font = style.bold ? Text::BOLD_FONT : Text::DEFAULT_FONT;
    label->fontSize = style.size;
    label->color = style.color;
    label->alignment = style.alignment;
    label->wordWrap = style.wrap;
    // Labels never take touches: the button or panel under them does.
    label->raycastTarget = false;
    return label;
}

Button* AddButton(GameObject* object, Image* target, std::function<void()> action) {
    auto* button = object->AddComponent<Button>();
    button->targetGraphic = target;
    // The instance is looked up at each press, not at build time, so a button may be built before
    // the UI exists.
    button->onClick.AddConfigured([] {
        if (ui::UI::instance != nullptr) ui::UI::instance->Click();
    });
    if (action) button->onClick.AddConfigured(std::move(action));
    return button;
}

Text* AddLabel(GameObject* button, std::string text, const TextStyle& style) {
    return AddText(Fill(button->scene(), "Label", button), std::move(text), style);
}

ui::MoveTween* SlideIn(GameObject* on, Component* target, Vec2 offset, float seconds,
                       ui::AddType type, Ease ease) {
    // Only the measuring falls back to `on`; the tween itself still receives the null target.
    const Component& moved = target ? *target : static_cast<const Component&>(on->transform());
    auto* slide = on->AddComponent<ui::MoveTween>();
    slide->target = target;
    slide->_addType = type;
    slide->_time = seconds;
    slide->_ease = ease;
    slide->_overrideOrigin = true;
    // The resting place is read now, so the object must already be where it belongs when this is
    // called.
    slide->value = moved.transform().LocalPosition();
    // An offset of {0, −30} becomes +30 in y-up space: the slide starts 30 units above and drops
    // into place.
    slide->origin = slide->value + Vec3{offset.x, -offset.y, 0.0f};
    return slide;
}

ui::AlphaTween* FadeIn(GameObject* on, Component* target, float seconds, ui::AddType type) {
    auto* fade = on->AddComponent<ui::AlphaTween>();
    fade->target = target;
    fade->_addType = type;
    fade->_time = seconds;
    fade->_overrideOrigin = true;
    fade->origin = 0.0f;
    fade->value = 1.0f;
    return fade;
}

// Adds just the sequencer; the tweens come from SlideIn and FadeIn calls on the same object.
ui::Sequenser* Entrance(GameObject* on) {
    auto* sequenser = on->AddComponent<ui::Sequenser>();
    sequenser->autoDisable = false;
    return sequenser;
}

}  // namespace scenes
