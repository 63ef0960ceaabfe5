#include "util/Alpha.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace util {

void Alpha::SetAlpha(platform::Image& image, float a) {
    image.color.a = a;
}

void Alpha::SetAlpha(platform::Text& textLabel, float a) {
    textLabel.color.a = a;
}

}  // namespace util
