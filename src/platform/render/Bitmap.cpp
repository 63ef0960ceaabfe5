/*
 * Stores RGBA pixels in a plain byte vector and converts them to and from image files through SDL
 * surfaces. Both sized constructors take their byte count from ByteCount, so a refused size leaves
 * width, height and pixels all at their empty defaults. Decode turns file bytes into a surface and
 * then into a Bitmap with its own pixels, while SavePng wraps the existing pixels in a surface
 * without copying them. The only state shared between bitmaps is an atomic count of decoded
 * pixels.
 */
#include "platform/render/Bitmap.h"

#include <atomic>
#include <climits>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/app/Log.h"
#include "platform/render/SdlSupport.h"

namespace platform {

namespace {

std::atomic<std::uint64_t> decodedPixels{0};

// Bytes of a width × height RGBA image, or 0 when the size is not positive or
// too large to address.
std::size_t ByteCount(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // Multiplied in 64 bits, as the product of two large ints would overflow an int.
    const auto count =
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    // Keeps the byte count within an int, and with it the row length `_width * 4` that SavePng
    // passes to SDL. 23170 x 23170 still fits; 23171 x 23171 is refused.
    if (count > static_cast<unsigned long long>(INT_MAX) / 4) return 0;
    return static_cast<std::size_t>(count) * 4;
}

}  // namespace

Bitmap::Bitmap(int width, int height) {
    std::size_t bytes = ByteCount(width, height);
    if (bytes == 0) return;
    _width = width;
    _height = height;
    _rgba.assign(bytes, 0);
}

Bitmap::Bitmap(int width, int height, std::vector<std::uint8_t> rgba) {
    std::size_t bytes = ByteCount(width, height);
    // No size and no pixels is a plain empty image and is not logged; 2 x 2 with 15 bytes is a
    // mismatch and is.
    if (bytes == 0 && rgba.empty()) return;
    if (bytes == 0 || rgba.size() != bytes) {
        Log::Error("image of " + std::to_string(width) + "x" + std::to_string(height) + " given " +
                   std::to_string(rgba.size()) + " bytes of pixels; left empty");
        return;
    }
    _width = width;
    _height = height;
    _rgba = std::move(rgba);
}

Color Bitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0.0f, 0.0f, 0.0f, 0.0f};
    // With a width of 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. The cast comes first
    // so the whole offset is computed as size_t. This relies on _rgba keeping its full length, so
    // code using the writable Bytes() must not shrink it.
    const std::uint8_t* p = _rgba.data() + (static_cast<std::size_t>(y) * _width + x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Bitmap::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    std::uint8_t* p = _rgba.data() + (static_cast<std::size_t>(y) * _width + x) * 4;
    p[0] = sdlsupport::ToByte(c.r);
    p[1] = sdlsupport::ToByte(c.g);
    p[2] = sdlsupport::ToByte(c.b);
    p[3] = sdlsupport::ToByte(c.a);
}

bool Bitmap::SavePng(const std::filesystem::path& file) const {
    if (Empty()) {
        Log::Error("cannot save '" + file.string() + "': the image is empty");
        return false;
    }
    sdlsupport::EnsureImageLibrary();
    // SDL only reads through the pointer here, the cast is for its signature.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(_rgba.data()), _width, _height,
                                           32, _width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        Log::Error("cannot save '" + file.string() + "': " + sdlsupport::LastError());
        return false;
    }
    const bool saved = IMG_SavePNG(surface, file.c_str()) == 0;
    // Frees only the surface record; the pixels were lent to it and stay with _rgba.
    SDL_FreeSurface(surface);
    if (!saved) Log::Error("cannot save '" + file.string() + "': " + sdlsupport::LastError());
    return saved;
}

std::optional<Bitmap> Bitmap::Decode(const std::vector<std::uint8_t>& bytes, const char* what,
                                     int width, int height) {
    const std::string name = what != nullptr ? what : "(unnamed)";
    if (bytes.empty()) {
        Log::ErrorOnce("image '" + name + "' cannot be decoded: no data");
        return std::nullopt;
    }
    // SDL takes the length as an int, so a larger buffer must be refused before the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        Log::ErrorOnce("image '" + name + "' cannot be decoded: too large");
        return std::nullopt;
    }
    sdlsupport::EnsureImageLibrary();
    // Reads straight from `bytes` without a copy, so the stream must be closed before the caller's
    // buffer goes away.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        Log::ErrorOnce("image '" + name + "' cannot be decoded: " + sdlsupport::LastError());
        return std::nullopt;
    }
    // Both sides must be positive for scaling; with just one given, an SVG loads at its own size.
    const bool sized = width > 0 && height > 0 && IMG_isSVG(rw) != 0;
    SDL_Surface* surface = sized ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_Load_RW(rw, 0);
    // Neither loader closes the stream (the 0 passed to IMG_Load_RW says so), so this one call
    // serves both, whether loading worked or not.
    SDL_RWclose(rw);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
        // The SDL error text is copied before any further SDL call can replace it.
        std::string why =
            surface == nullptr ? sdlsupport::LastError() : "the picture has no pixels";
        if (surface != nullptr) SDL_FreeSurface(surface);
        Log::ErrorOnce("image '" + name + "' cannot be decoded: " + why);
        return std::nullopt;
    }
    // Counted before the conversion, so a picture that then fails to convert is included; 64 x 32
    // adds 2048. The atomic add keeps decodes on several threads from losing counts.
    decodedPixels.fetch_add(static_cast<std::uint64_t>(surface->w) *
                            static_cast<std::uint64_t>(surface->h));
    std::optional<Bitmap> image = sdlsupport::BitmapFromSurface(surface);
    SDL_FreeSurface(surface);
    if (!image)
        Log::ErrorOnce("image '" + name + "' cannot be converted: " + sdlsupport::LastError());
    return image;
}

std::uint64_t Bitmap::DecodedPixels() {
    return decodedPixels.load();
}

}  // namespace platform
