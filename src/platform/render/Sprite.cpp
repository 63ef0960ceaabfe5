#include "platform/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlSupport.h"
#include "platform/render/SvgSize.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {

constexpr int MAX_SVG_SIDE = 4096;

bool IsSvg(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return false;
    const bool svg = IMG_isSVG(rw) != 0;
    SDL_RWclose(rw);
    return svg;
}

// `side` rounded up to its size step: 8 px up to 64, then an eighth of the
// next power of two (so a step is at most an eighth of the size).
int Bucket(double side) {
    const int wanted = std::clamp(static_cast<int>(std::ceil(side - 1e-6)), 1, MAX_SVG_SIDE);
    int step = 8;
    if (wanted > 64) {
        int power = 1;
        while (power < wanted) power *= 2;
        step = power / 8;
    }
    return std::min(MAX_SVG_SIDE, (wanted + step - 1) / step * step);
}

}  // namespace

struct Sprite::Cache {
    struct Entry {
        int width = 0;  // the size asked of the rasteriser (the key)
        int height = 0;
        std::unique_ptr<Texture> texture;
    };
    std::vector<Entry> entries;
    bool failureLogged = false;
    // The last size drawn and the entry it gave: a picture drawn every
    // frame at one size skips the sizing and the search.
    int lastPixelWidth = -1;
    int lastPixelHeight = -1;
    std::size_t lastEntry = 0;
};

Sprite::~Sprite() = default;

std::shared_ptr<Sprite> Sprite::Load(std::string_view assetName, Border border) {
    std::optional<std::vector<std::uint8_t>> bytes = Resources::Bytes(assetName);
    if (!bytes) return nullptr;  // Resources has logged the name and the fault
    const std::string name(assetName);
    sdlsupport::EnsureImageLibrary();
    std::shared_ptr<Sprite> sprite(new Sprite());
    const bool svg = IsSvg(*bytes);
    // The rasteriser draws whatever part of a document it has, so a file cut
    // short would show half a picture without a word.
    if (svg && !SvgIsWhole(*bytes)) {
        Log::Error("image '" + name + "' cannot be decoded: the document ends before its </svg>");
        return nullptr;
    }
    if (std::optional<SvgSize> size = svg ? ReadSvgSize(*bytes) : std::nullopt) {
        // Its pixels wait until they are asked for.
        if (static_cast<long long>(size->width) * size->height > INT_MAX / 4) {
            Log::Error("image '" + name + "' cannot be decoded: " + std::to_string(size->width) +
                       "x" + std::to_string(size->height) + " is too large");
            return nullptr;
        }
        sprite->_width = size->width;
        sprite->_height = size->height;
    } else {
        std::optional<Bitmap> image = Bitmap::Decode(*bytes, name.c_str());
        if (!image) return nullptr;  // logged with the name
        sprite->_width = image->Width();
        sprite->_height = image->Height();
        sprite->_pixels = std::move(*image);
        sprite->_pixelsMade = true;
    }
    sprite->_name = name;
    if (svg) sprite->_svgSource = std::move(*bytes);
    sprite->rect = {0.0f, 0.0f, static_cast<float>(sprite->_width),
                    static_cast<float>(sprite->_height)};
    sprite->border = border;
    sprite->_cache = std::make_unique<Cache>();
    return sprite;
}

std::shared_ptr<Sprite> Sprite::FromImage(Bitmap image, Border border) {
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->_width = image.Width();
    sprite->_height = image.Height();
    sprite->_pixels = std::move(image);
    sprite->_pixelsMade = true;
    sprite->rect = {0.0f, 0.0f, static_cast<float>(sprite->_width),
                    static_cast<float>(sprite->_height)};
    sprite->border = border;
    sprite->_cache = std::make_unique<Cache>();
    return sprite;
}

const Bitmap& Sprite::Pixels() const {
    if (!_pixelsMade) {
        _pixelsMade = true;
        if (std::optional<Bitmap> image = Bitmap::Decode(_svgSource, _name.c_str()))
            _pixels = std::move(*image);
    }
    return _pixels;
}

float Sprite::Alpha(int u, int v) const {
    const Bitmap& pixels = Pixels();
    const int w = pixels.Width();
    const int h = pixels.Height();
    if (u < 0 || v < 0 || u >= w || v >= h) return 0.0f;
    return pixels.Bytes()[(static_cast<std::size_t>(h - 1 - v) * w + u) * 4 + 3] / 255.0f;
}

const Texture* Sprite::TextureFor(Renderer& renderer, int pixelWidth, int pixelHeight) {
    if (_width <= 0 || _height <= 0) {
        if (!_cache->failureLogged) Log::Error("sprite '" + _name + "' has no pixels to draw");
        _cache->failureLogged = true;
        return nullptr;
    }
    Cache& cache = *_cache;
    if (pixelWidth == cache.lastPixelWidth && pixelHeight == cache.lastPixelHeight &&
        cache.lastEntry < cache.entries.size() &&
        cache.entries[cache.lastEntry].texture->Owner() == &renderer) {
        return cache.entries[cache.lastEntry].texture.get();
    }
    const int naturalWidth = _width;
    const int naturalHeight = _height;
    int width = naturalWidth;
    int height = naturalHeight;
    if (!_svgSource.empty() && pixelWidth > 0 && pixelHeight > 0) {
        // One scale for both axes (the rasteriser keeps proportions), enough
        // for the axis that is stretched most, then rounded to a size step
        // on the longer side.
        const double scale = std::max(static_cast<double>(pixelWidth) / naturalWidth,
                                      static_cast<double>(pixelHeight) / naturalHeight);
        if (naturalWidth >= naturalHeight) {
            width = Bucket(naturalWidth * scale);
            height = std::max(1, static_cast<int>(std::lround(static_cast<double>(naturalHeight) *
                                                              width / naturalWidth)));
        } else {
            height = Bucket(naturalHeight * scale);
            width = std::max(1, static_cast<int>(std::lround(static_cast<double>(naturalWidth) *
                                                             height / naturalHeight)));
        }
    }

    std::vector<Cache::Entry>& entries = cache.entries;
    const auto remember = [&](std::size_t entry) {
        cache.lastPixelWidth = pixelWidth;
        cache.lastPixelHeight = pixelHeight;
        cache.lastEntry = entry;
        return entries[entry].texture.get();
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Cache::Entry& entry = entries[i];
        if (entry.width == width && entry.height == height && entry.texture->Owner() == &renderer)
            return remember(i);
    }
    // Textures whose renderer has gone are of no use any more.
    std::erase_if(entries, [](const Cache::Entry& e) { return e.texture->Owner() == nullptr; });
    cache.lastPixelWidth = -1;

    std::unique_ptr<Texture> texture;
    if (width == naturalWidth && height == naturalHeight) {
        // An SVG's natural-size pixels are not kept for drawing alone: the
        // texture holds them.
        if (_svgSource.empty() || _pixelsMade) {
            texture = Texture::FromImage(renderer, Pixels());
        } else if (std::optional<Bitmap> image = Bitmap::Decode(_svgSource, _name.c_str())) {
            texture = Texture::FromImage(renderer, *image);
        }
    } else if (std::optional<Bitmap> image =
                   Bitmap::Decode(_svgSource, _name.c_str(), width, height)) {
        texture = Texture::FromImage(renderer, *image);
    }
    if (!texture) {
        if (!_cache->failureLogged)
            Log::Error("sprite '" + _name + "' cannot be drawn at " + std::to_string(width) + "x" +
                       std::to_string(height));
        _cache->failureLogged = true;
        return nullptr;
    }
    entries.push_back({width, height, std::move(texture)});
    return remember(entries.size() - 1);
}

}  // namespace platform
