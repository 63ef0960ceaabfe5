#include "platform/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <climits>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlSupport.h"
#include "platform/render/Texture.h"

namespace platform {

struct Font::Impl {
    struct Run {
        std::string text;
        std::unique_ptr<Texture> texture;  // nullptr: this text cannot be rendered
    };

    std::string name;
    int pixelSize = 0;
    // SDL_ttf reads the face from here while it is open; the sizes of one
    // asset share it.
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    TTF_Font* font = nullptr;
    std::list<Run> runs;  // most recently used first
    std::unordered_map<std::string, std::list<Run>::iterator> byText;

    ~Impl() {
        // Textures first (they do not need the face), then the face, then its bytes.
        byText.clear();
        runs.clear();
        if (font != nullptr) TTF_CloseFont(font);
    }
};

namespace {

using FaceKey = std::pair<std::string, int>;

std::map<FaceKey, std::shared_ptr<Font>>& Faces() {
    static std::map<FaceKey, std::shared_ptr<Font>> faces;
    return faces;
}

}  // namespace

Font::Font(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Get(std::string_view assetName, int pixelSize) {
    FaceKey key{std::string(assetName), pixelSize};
    auto& faces = Faces();
    if (auto found = faces.find(key); found != faces.end()) return found->second;

    // Text asks for its face on every draw; a face that cannot be had is
    // reported once.
    if (pixelSize <= 0) {
        Log::ErrorOnce("font '" + key.first + "' cannot be opened at size " +
                       std::to_string(pixelSize));
        return nullptr;
    }
    if (!sdlsupport::EnsureFontLibrary()) {
        Log::ErrorOnce("font '" + key.first + "' cannot be opened: SDL_ttf is not running");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // Faces are kept by name, then size: another size of this asset is next
    // to where this one goes.
    if (auto same = faces.lower_bound({key.first, 0});
        same != faces.end() && same->first.first == key.first) {
        impl->bytes = same->second->_impl->bytes;
    } else {
        std::optional<std::vector<std::uint8_t>> bytes = Resources::Bytes(assetName);
        if (!bytes) {
            Log::ErrorOnce("font '" + key.first + "' cannot be opened: the asset cannot be read");
            return nullptr;
        }
        if (bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX)) {
            Log::ErrorOnce("font '" + key.first +
                           "' cannot be opened: the file is empty or too large");
            return nullptr;
        }
        impl->bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
    }
    impl->name = key.first;
    impl->pixelSize = pixelSize;
    SDL_RWops* rw = SDL_RWFromConstMem(impl->bytes->data(), static_cast<int>(impl->bytes->size()));
    // With freesrc set SDL_ttf closes `rw` itself, also when opening fails.
    impl->font = rw != nullptr ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (impl->font == nullptr) {
        Log::ErrorOnce("font '" + key.first + "' cannot be opened: " + sdlsupport::LastError());
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font(std::move(impl)));
    faces.emplace(std::move(key), font);
    return font;
}

int Font::PixelSize() const {
    return _impl->pixelSize;
}
int Font::LineHeight() const {
    return TTF_FontLineSkip(_impl->font);
}
int Font::Ascent() const {
    return TTF_FontAscent(_impl->font);
}

Vec2 Font::Measure(std::string_view utf8) const {
    const std::string text(utf8);  // SDL_ttf wants the terminating NUL
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(_impl->font, text.c_str(), &w, &h) != 0) return {0.0f, 0.0f};
    return {static_cast<float>(w), static_cast<float>(h)};
}

const Texture* Font::Run(Renderer& renderer, std::string_view utf8) {
    if (utf8.empty()) return nullptr;
    std::string text(utf8);
    auto found = _impl->byText.find(text);
    if (found != _impl->byText.end()) {
        auto run = found->second;
        _impl->runs.splice(_impl->runs.begin(), _impl->runs, run);
        if (!run->texture) return nullptr;  // failed before; logged then
        if (run->texture->Owner() == &renderer) return run->texture.get();
        // Made with another renderer (or one that is gone): make it again.
        _impl->byText.erase(found);
        _impl->runs.erase(run);
    }

    std::unique_ptr<Texture> texture;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(_impl->font, text.c_str(), {255, 255, 255, 255});
    if (surface == nullptr) {
        Log::Error("font '" + _impl->name + "' cannot render \"" + text +
                   "\": " + sdlsupport::LastError());
    } else {
        std::optional<Bitmap> image = sdlsupport::BitmapFromSurface(surface);
        SDL_FreeSurface(surface);
        if (image) texture = Texture::FromImage(renderer, *image);
        if (!texture)
            Log::Error("font '" + _impl->name + "' cannot make a texture of \"" + text + "\"");
    }

    _impl->runs.push_front({text, std::move(texture)});
    _impl->byText.emplace(std::move(text), _impl->runs.begin());
    while (static_cast<int>(_impl->runs.size()) > MAX_RUNS) {
        _impl->byText.erase(_impl->runs.back().text);
        _impl->runs.pop_back();
    }
    return _impl->runs.front().texture.get();
}

}  // namespace platform
