#include "game/String.h"

#include "audio/MIDIPlayer.h"
#include "game/Strings.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/PointerTrigger.h"

namespace GStrings {

String::String(const String& other)
    : Component(other), idx(other.idx), image(other.image), note(other.note) {}

String::~String() {
    // A scene freed without its hooks (tests) still takes the shake along.
    if (tween) tween->Kill();
}

void String::OnFirstActive() {
    raycast = gameObject().GetComponent<platform::Image>();
    auto* trigger = gameObject().GetComponent<platform::PointerTrigger>();
    if (!trigger) trigger = gameObject().AddComponent<platform::PointerTrigger>();
    _enter = trigger->onEnter.Subscribe(
        [this](const platform::PointerEventData& data) { OnEnter(data); });
}

void String::OnDestroy() {
    _enter.Dispose();
    if (tween) tween->Kill();
    tween.reset();
}

void String::OnCloned(const platform::CloneMap& map) {
    image = map.Map(image);
}

void String::OnEnter(const platform::PointerEventData& data) {
    // Only the mouse and the first finger strum; a plucked string rests
    // until its shake ends.
    if (data.pointerId != platform::PointerEventData::MOUSE && data.pointerId != 0) return;
    if (data.pointerId == platform::PointerEventData::MOUSE && !data.pressed) return;
    if (isPlayed) return;
    Guitar::Strings::taps.Publish(this);
}

void String::OnPointerDown(platform::PointerEventData& data) {
    // A finger entered the view as it went down; the mouse may have been
    // resting on it already.
    if (data.pointerId == platform::PointerEventData::MOUSE && !isPlayed) {
        Guitar::Strings::taps.Publish(this);
    }
}

void String::Play(std::uint8_t n) {
    Midi::MIDIPlayer::AddVoice(n, idx);
}

void String::DoBehaviour() {
    if (!note) return;
    Play(*note);
    Shake();
    // Marked after the shake has started: completing an earlier shake
    // there ends that shake's pluck, not this one.
    isPlayed = true;
}

void String::MoveTo(platform::Vec3 position) {
    transform().SetLocalPosition(position);
}

void String::StopShake() {
    MoveTo(origin);
    if (tween && tween->IsActive()) tween->Complete();
    tween.reset();
}

void String::Shake() {
    StopShake();
    tween = platform::Tween::ShakePosition([this] { return transform().LocalPosition(); },
                                           [this](platform::Vec3 p) { MoveTo(p); }, SHAKE_SECONDS,
                                           platform::Vec3{0.0f, SHAKE_STRENGTH, 0.0f},
                                           SHAKE_VIBRATO, SHAKE_RANDOMNESS, false, true)
                ->SetTarget(this)
                ->OnComplete([this] {
                    MoveTo(origin);
                    isPlayed = false;
                });
}

void String::Backlit() {
    if (image) image->color = LIT;
}

void String::Unlit() {
    if (image) image->color = UNLIT;
}

void String::ForceSampleLoading() {
    if (!note) return;
    if (Midi::IMIDI2AudioSource* bank = Midi::MIDIPlayer::inst.load()) bank->GetSamples(*note);
}

}  // namespace GStrings
