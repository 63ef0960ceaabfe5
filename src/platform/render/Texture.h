#pragma once

#include <memory>

struct SDL_Texture;

namespace platform {

class Bitmap;
class Renderer;

// A picture the renderer can draw: an SDL texture owned by this object
// (destroyed with it). Alpha blending is on, scaling filters linearly.
//
// A texture belongs to the renderer that made it. When that renderer goes
// first, the texture is left detached: Sdl() and Owner() are nullptr, the
// size stays, drawing it does nothing and destroying it is safe. Main thread only.
class Texture {
  public:
    // nullptr (logged) when SDL cannot make it.
    static std::unique_ptr<Texture> FromImage(Renderer& renderer, const Bitmap& image);
    // A texture that can be drawn into (Renderer::SetTarget), transparent black.
    static std::unique_ptr<Texture> CreateTarget(Renderer& renderer, int width, int height);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    SDL_Texture* Sdl() const { return _texture; }
    // The renderer it draws with; nullptr once that renderer is gone.
    Renderer* Owner() const { return _renderer; }
    // Made by CreateTarget.
    bool IsTarget() const { return _isTarget; }

  private:
    friend class Renderer;
    Texture(Renderer& renderer, SDL_Texture* texture, int width, int height, bool isTarget);
    // Called by the owner as it is destroyed (its SDL textures go with it).
    void Detach();

    Renderer* _renderer;
    SDL_Texture* _texture;
    int _width;
    int _height;
    bool _isTarget;
};

}  // namespace platform
