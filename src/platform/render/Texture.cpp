/*
 * Turns bitmaps and plain sizes into SDL textures and ties each one to its renderer. Both
 * factories reject an empty size, create the SDL texture and set its drawing modes before they
 * build the Texture, whose constructor registers it with the renderer. From then on the object
 * owns the handle, until the destructor destroys it or Detach gives it up. A failure before that
 * point is logged and returns nullptr.
 */
#include "platform/render/Texture.h"

#include <string>

#include <SDL.h>

#include "platform/app/Log.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlSupport.h"

namespace platform {

namespace {

void Describe(SDL_Texture* texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
}

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

Texture::Texture(Renderer& renderer, SDL_Texture* texture, int width, int height, bool isTarget)
    : _renderer(&renderer), _texture(texture), _width(width), _height(height), _isTarget(isTarget) {
    renderer.Adopt(*this);
}

Texture::~Texture() {
    // Release runs while the SDL handle is still valid. After Detach both pointers are null, so
    // neither step runs and the handle is not destroyed a second time.
    if (_renderer != nullptr) _renderer->Release(*this);
    if (_texture != nullptr) SDL_DestroyTexture(_texture);
}

void Texture::Detach() {
    _renderer = nullptr;
    _texture = nullptr;
}

std::unique_ptr<Texture> Texture::FromImage(Renderer& renderer, const Bitmap& image) {
    if (image.Empty()) {
        Log::Error("cannot make a texture of an empty image");
        return nullptr;
    }
    // RGBA32 names the byte order R, G, B, A in memory on any endianness,
    // which is how Bitmap keeps its pixels.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer.Sdl(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                          image.Width(), image.Height());
    if (texture == nullptr) {
        Log::Error("cannot make a texture of " + SizeText(image.Width(), image.Height()) + ": " +
                   sdlsupport::LastError());
        return nullptr;
    }
    // The last argument is the length of a row in bytes, at four bytes per pixel: an image 100
    // pixels wide has rows of 400 bytes. The null rectangle fills the whole texture.
    if (SDL_UpdateTexture(texture, nullptr, image.Bytes().data(), image.Width() * 4) != 0) {
        Log::Error("cannot fill a texture of " + SizeText(image.Width(), image.Height()) + ": " +
                   sdlsupport::LastError());
        // No Texture owns the handle yet, so returning without this would leak it.
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    Describe(texture);
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<Texture> made(
        new Texture(renderer, texture, image.Width(), image.Height(), false));
    renderer.KeepInMemory(*made, image);
    return made;
}

std::unique_ptr<Texture> Texture::CreateTarget(Renderer& renderer, int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("cannot make a render target of " + SizeText(width, height));
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer.Sdl(), SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_TARGET, width, height);
    if (texture == nullptr) {
        Log::Error("cannot make a render target of " + SizeText(width, height) + ": " +
                   sdlsupport::LastError());
        return nullptr;
    }
    Describe(texture);
    std::unique_ptr<Texture> target(new Texture(renderer, texture, width, height, true));
    // A new target's pixels are whatever the driver had in that memory.
    renderer.Blank(*target);
    return target;
}

}  // namespace platform
