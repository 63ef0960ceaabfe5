/*
 * Follows the activity of a set of popups and blurs the backdrop while one of them is open. Each
 * activation event leads to Recompute, which passes a changed result to Apply; BackdropActive
 * reports that state, and RenderImage blurs the picture it is given. Being the canvas's one
 * registered backdrop is a separate matter, tied to the component's own activity.
 */
#include "ui/Blur.h"

#include <algorithm>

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
    platform::Texture* half = nullptr;
    platform::Texture* blurred = nullptr;
    if (blur) {
        const auto [width, height] = HalfSize(source.Width(), source.Height());
        half = TargetOf(_half, renderer, width, height);
        blurred = TargetOf(_blurred, renderer, width, height);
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
    // The second pass at half size as well, back into the first image, which
    // then stretches over the destination: both passes blur by the same
    // radius, and no pass draws nine full-screen copies.
    renderer.SetTarget(half);
    renderer.BlurPass(*blurred, 1);
    renderer.SetTarget(destination);
    renderer.Blit(*half);
}

}  // namespace ui
