// Scene-object helpers. main thread
//
//   Child(object, name)          the first direct child of `object`, in child
//                                order, whose name equals `name` exactly;
//                                null when none does (grandchildren are not
//                                searched) or `object` is null.
//   Fade(source, action, time)   tweens the source's volume to 0 over `time`
//                                seconds; when the tween completes it calls
//                                `action` if given, otherwise stops the
//                                source, and then sets the volume back to 1.
//                                The tween's target is the source.
#pragma once

#include <functional>
#include <string_view>

#include "platform/tween/Tween.h"

namespace platform {
class AudioSource;
class GameObject;
}  // namespace platform

namespace util {

class Extensions {
  public:
    static constexpr float DEFAULT_FADE = 0.3f;

    static platform::GameObject* Child(const platform::GameObject* object, std::string_view name);
    static platform::TweenPtr Fade(platform::AudioSource& source,
                                   std::function<void()> action = nullptr,
                                   float time = DEFAULT_FADE);
};

}  // namespace util
