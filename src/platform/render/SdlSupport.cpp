#include "platform/render/SdlSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include "platform/app/Log.h"

namespace platform::sdlsupport {

void EnsureImageLibrary() {
    static const bool done = [] {
        // PNG support may also load on demand, so a failure here is only a note.
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
            Log::Warning("SDL_image: PNG support did not start: " + LastError());
        return true;
    }();
    (void)done;
}

bool EnsureFontLibrary() {
    static const bool ready = [] {
        if (TTF_WasInit() > 0 || TTF_Init() == 0) return true;
        Log::Error("SDL_ttf did not start: " + LastError());
        return false;
    }();
    return ready;
}

std::optional<Bitmap> BitmapFromSurface(SDL_Surface* surface) {
    if (surface == nullptr) return std::nullopt;
    // Rasterised SVGs already come in our byte order; converting them would
    // only add a third copy of a picture that may fill the screen.
    SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_RGBA32
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return std::nullopt;
    auto release = [&] {
        if (rgba != surface) SDL_FreeSurface(rgba);
    };
    if (SDL_LockSurface(rgba) != 0) {
        release();
        return std::nullopt;
    }
    Bitmap image(rgba->w, rgba->h);
    const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    const auto* source = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(image.Bytes().data() + static_cast<std::size_t>(y) * rowBytes,
                    source + static_cast<std::ptrdiff_t>(y) * rgba->pitch, rowBytes);
    }
    SDL_UnlockSurface(rgba);
    release();
    return image;
}

Uint8 ToByte(float channel) {
    if (!(channel > 0.0f)) return 0;  // also NaN
    return static_cast<Uint8>(std::lround(std::min(channel, 1.0f) * 255.0f));
}

SDL_Color ToSdlColor(Color color) {
    return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

std::string LastError() {
    const char* error = SDL_GetError();
    return error != nullptr && *error != '\0' ? std::string(error) : std::string("unknown error");
}

}  // namespace platform::sdlsupport
