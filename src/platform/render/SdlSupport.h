// Small pieces shared by the drawing layer's sources: lazy start-up of the
// SDL_image and SDL_ttf libraries and conversions between SDL and our types.
// Not part of the layer's interface. Main thread only.
#pragma once

#include <optional>
#include <string>

#include <SDL.h>

#include "platform/math/Color.h"
#include "platform/render/Bitmap.h"

namespace platform::sdlsupport {

// IMG_Init for PNG, once per run; later calls do nothing.
void EnsureImageLibrary();
// TTF_Init, once per run; false (logged) when it failed.
bool EnsureFontLibrary();

// The pixels of `surface` in straight RGBA8; nullopt when SDL cannot convert
// them (the reason is in SDL_GetError()).
std::optional<Bitmap> BitmapFromSurface(SDL_Surface* surface);

// A channel 0–1 as a byte, clamped and rounded.
Uint8 ToByte(float channel);
SDL_Color ToSdlColor(Color color);

// SDL's last error as a string ("unknown error" when SDL gave none).
std::string LastError();

}  // namespace platform::sdlsupport
