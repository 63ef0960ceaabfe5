// Sets the alpha of a graphic's colour, keeping red, green and blue.
// main thread
#pragma once

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace util {

class Alpha {
  public:
    static void SetAlpha(platform::Image& image, float a);
    static void SetAlpha(platform::Text& textLabel, float a);
};

}  // namespace util
