#include "ui/Blur.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "ui/ActivationTrigger.h"

namespace ui {

namespace {

// A render target of `width` × `height` for `renderer`, reusing `kept` when
// it fits.
platform::Texture* TargetOf(std::unique_ptr<platform::Texture>& kept, platform::Renderer& renderer,
                            int width, int height) {
    // A target made by another renderer is replaced even when its size fits. The old image is
    // freed before the new one is created, so the two never take up memory together.
    if (!kept || kept->Owner() != &renderer || kept->Width() != width || kept->Height() != height) {
        kept.reset();
        kept = platform::Texture::CreateTarget(renderer, width, height);
    }
    return kept.get();
}

}  // namespace

// A copy takes the configured pointers only: it starts with the blur off and with no subscriptions
// or images of its own.
Blur::Blur(const Blur& other)
    : platform::Component(other),
      popups(other.popups),
      popupCanvas(other.popupCanvas),
      cam(other.cam) {}

Blur::~Blur() {
    // Cleared only when still this one, so a Blur registered later keeps its place.
    if (platform::Canvas::Backdrop() == this) platform::Canvas::SetBackdrop(nullptr);
}

std::pair<int, int> Blur::HalfSize(int width, int height) {
    // Halving a side of 1 gives 0, so each side is held to at least 1.
    return {std::max(1, width / 2), std::max(1, height / 2)};
}

std::pair<int, int> Blur::TemporarySize() const {
    if (!_half) return {0, 0};
    return {_half->Width(), _half->Height()};
}

void Blur::OnCreate() {
    for (platform::GameObject* popup : popups) {
        if (!popup) continue;
        auto* trigger = popup->GetComponent<ActivationTrigger>();
        if (!trigger) trigger = popup->AddComponent<ActivationTrigger>();
        // Shared between the list and the callback, so that a destruction noted by one is seen by
        // the other.
        auto followed = std::make_shared<Followed>(Followed{popup, trigger->AliveFlag()});
        _followed.push_back(followed);
        _subscriptions.Add(
            trigger->changes.Subscribe([this, followed](ActivationTrigger::Change change) {
                if (change == ActivationTrigger::Change::Destroyed) followed->destroyed = true;
                Recompute();
            }));
    }
    // A popup already active at this point may send no further event, so the starting state is
    // computed here.
    Recompute();
}

void Blur::OnActivate() {
    platform::Canvas::SetBackdrop(this);
}

void Blur::OnDeactivate() {
    if (platform::Canvas::Backdrop() == this) platform::Canvas::SetBackdrop(nullptr);
}

void Blur::OnDestroy() {
    // The callbacks capture this component, so they are cut off before the list they rely on is
    // emptied.
    _subscriptions.DisposeAll();
    _followed.clear();
}

void Blur::Recompute() {
    const bool any = std::any_of(_followed.begin(), _followed.end(), [](const auto& f) {
        // The order matters: the object pointer may dangle once the alive flag is false, so it is
        // read last. The destroyed flag covers the time when the object is going away but its
        // trigger still exists.
        return *f->alive && !f->destroyed && f->object->activeInHierarchy();
    });
    if (any != blur) Apply(any);
}

void Blur::Apply(bool on) {
    blur = on;
    if (cam) cam->SetEnabled(on);
}

bool Blur::BackdropActive() const {
    return blur && popupCanvas != nullptr;
}

int Blur::BackdropSortOrder() const {
    return popupCanvas ? popupCanvas->sortOrder : 0;
}

void Blur::RenderImage(platform::Renderer& renderer, const platform::Texture& source,
                       platform::Texture* destination) {
    _madeFor = nullptr;
    platform::Texture* half = nullptr;
    platform::Texture* blurred = nullptr;
    platform::Texture* final = nullptr;
    if (blur) {
        const auto [width, height] = HalfSize(source.Width(), source.Height());
        half = TargetOf(_half, renderer, width, height);
        blurred = TargetOf(_blurred, renderer, width, height);
        final = TargetOf(_final, renderer, width, height);
    }
    if (!half || !blurred) {  // blur off, or no temporary images: a plain copy
        renderer.SetTarget(destination);
        renderer.Blit(source);
        return;
    }
    renderer.SetTarget(half);
    renderer.Blit(source);
    renderer.SetTarget(blurred);
    renderer.BlurPass(*half, 0);
    // The second pass at half size as well, into the third image (back into
    // the first when there is none), which then stretches over the
    // destination: both passes blur by the same radius, and no pass draws
    // nine full-screen copies.
    platform::Texture* out = final ? final : half;
    renderer.SetTarget(out);
    renderer.BlurPass(*blurred, 1);
    renderer.SetTarget(destination);
    renderer.Blit(*out);
    if (final && destination) {
        _madeFor = destination;
        _madeWidth = source.Width();
        _madeHeight = source.Height();
    }
}

std::optional<platform::Rect> Blur::RenderImagePart(platform::Renderer& renderer,
                                                    const platform::Texture& source,
                                                    platform::Texture& destination,
                                                    platform::Rect changed) {
    const int w = source.Width();
    const int h = source.Height();
    if (!blur || _madeFor != &destination || w != _madeWidth || h != _madeHeight || w % 2 != 0 ||
        h % 2 != 0 || !_half || !_blurred || !_final || _half->Owner() != &renderer) {
        return std::nullopt;
    }
    const int hw = w / 2;
    const int hh = h / 2;
    platform::Texture* stretched = TargetOf(_stretched, renderer, w, h);
    if (!stretched) return std::nullopt;
    // The changed source texels, whole and within the source.
    const auto low = [](float v, int limit) {
        return std::clamp(static_cast<int>(std::floor(v)), 0, limit);
    };
    const auto high = [](float v, int limit) {
        return std::clamp(static_cast<int>(std::ceil(v)), 0, limit);
    };
    const int cx0 = low(changed.x, w);
    const int cy0 = low(changed.y, h);
    const int cx1 = high(changed.x + changed.width, w);
    const int cy1 = high(changed.y + changed.height, h);
    if (cx0 >= cx1 || cy0 >= cy1) return platform::Rect{};
    const auto rect = [](int x0, int y0, int x1, int y1) {
        return platform::Rect{static_cast<float>(x0), static_cast<float>(y0),
                              static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
    };
    // Halved: a half-size texel is made of the two source texels under it
    // along each axis.
    const int hx0 = cx0 / 2;
    const int hy0 = cy0 / 2;
    const int hx1 = (cx1 + 1) / 2;
    const int hy1 = (cy1 + 1) / 2;
    renderer.SetTarget(_half.get());
    renderer.BlitPart(source, rect(2 * hx0, 2 * hy0, 2 * hx1, 2 * hy1), rect(hx0, hy0, hx1, hy1));
    // Each pass spreads a change by half its kernel along its axis.
    constexpr int SPREAD = 4;
    const int bx0 = std::max(0, hx0 - SPREAD);
    const int bx1 = std::min(hw, hx1 + SPREAD);
    const int by0 = std::max(0, hy0 - SPREAD);
    const int by1 = std::min(hh, hy1 + SPREAD);
    renderer.SetTarget(_blurred.get());
    renderer.BlurPass(*_half, 0, rect(bx0, hy0, bx1, hy1));
    renderer.SetTarget(_final.get());
    renderer.BlurPass(*_blurred, 1, rect(bx0, by0, bx1, by1));
    // Stretched back, a texel mixes the two half-size texels nearest its
    // centre: the change reaches one texel past twice its half-size rect.
    // The stretch is made from a margin of half-size texels more, whose
    // outermost texels (clamped at a part's edge) are not used.
    const int ox0 = std::max(0, 2 * bx0 - 1);
    const int oy0 = std::max(0, 2 * by0 - 1);
    const int ox1 = std::min(w, 2 * bx1 + 1);
    const int oy1 = std::min(h, 2 * by1 + 1);
    constexpr int MARGIN = 2;
    const int sx0 = std::max(0, bx0 - MARGIN);
    const int sy0 = std::max(0, by0 - MARGIN);
    const int sx1 = std::min(hw, bx1 + MARGIN);
    const int sy1 = std::min(hh, by1 + MARGIN);
    renderer.SetTarget(stretched);
    renderer.BlitPart(*_final, rect(sx0, sy0, sx1, sy1), rect(2 * sx0, 2 * sy0, 2 * sx1, 2 * sy1));
    renderer.SetTarget(&destination);
    const platform::Rect made = rect(ox0, oy0, ox1, oy1);
    renderer.BlitPart(*stretched, made, made);
    return made;
}

}  // namespace ui
