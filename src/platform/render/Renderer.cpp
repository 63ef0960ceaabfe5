#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/app/Log.h"
#include "platform/render/SdlSupport.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {

Renderer* g_current = nullptr;

// The 9-tap binomial kernel (1 8 28 56 70 56 28 8 1)/256 as alpha mods that
// add up to exactly 255, so a flat area keeps its value.
constexpr int BLUR_TAPS = 9;
constexpr Uint8 BLUR_WEIGHTS[BLUR_TAPS] = {1, 8, 28, 56, 69, 56, 28, 8, 1};

// A pixel edge from a coordinate: rounded, and kept in a range SDL can add to.
int Edge(float v) {
    constexpr float LIMIT = 1 << 24;
    if (!(v > -LIMIT)) return static_cast<int>(-LIMIT);  // also NaN
    if (v > LIMIT) return static_cast<int>(LIMIT);
    return static_cast<int>(std::floor(v + 0.5f));
}

SDL_Rect ToPixels(Rect r) {
    const int x0 = Edge(r.x);
    const int y0 = Edge(r.y);
    const int x1 = Edge(r.x + r.width);
    const int y1 = Edge(r.y + r.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool IsEmpty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

// SDL's software blend of `count` RGBA32 texels `in`, none of them clear,
// onto `out`, byte for byte: an opaque texel replaces the pixel, one of
// alpha a below 255 makes each colour byte s·a/256 + d·(255 − a)/256 and
// the alpha byte a·255/256 + d·(255 − a)/256, each product truncated.
void BlendRun(Uint8* out, const Uint8* in, int count) {
#if defined(__SSE2__)
    // Four texels at a time in 16-bit lanes, opaque ones picked by mask; the
    // last one to three the same way, two and one at a time (the edges of a
    // round picture are mostly such short runs).
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowBytes = _mm_set1_epi16(0x00ff);
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i opaqueAlpha = _mm_set1_epi32(255);
    auto blendHalf = [&](__m128i s, __m128i d) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
        const __m128i sourceShare = _mm_or_si128(a, alphaLanes);
        const __m128i rest = _mm_xor_si128(a, lowBytes);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, sourceShare), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d, rest), 8));
    };
    auto blend4 = [&](__m128i s, __m128i d) {
        const __m128i blended =
            _mm_packus_epi16(blendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                             blendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        const __m128i opaque = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), opaqueAlpha);
        return _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, blended));
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), blend4(s, d));
    }
    if (i + 2 <= count) {
        const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i * 4));
        const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + i * 4));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * 4), blend4(s, d));
        i += 2;
    }
    if (i < count) {
        std::int32_t s = 0;
        std::int32_t d = 0;
        std::memcpy(&s, in + i * 4, 4);
        std::memcpy(&d, out + i * 4, 4);
        const std::int32_t result =
            _mm_cvtsi128_si32(blend4(_mm_cvtsi32_si128(s), _mm_cvtsi32_si128(d)));
        std::memcpy(out + i * 4, &result, 4);
    }
#else
    for (int i = 0; i < count; ++i) {
        const Uint8* s = in + i * 4;
        Uint8* d = out + i * 4;
        const unsigned a = s[3];
        if (a == 255) {
            std::memcpy(d, s, 4);
            continue;
        }
        const unsigned rest = 255 - a;
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<Uint8>(((s[c] * a) >> 8) + ((d[c] * rest) >> 8));
        d[3] = static_cast<Uint8>(((a * 255) >> 8) + ((d[3] * rest) >> 8));
    }
#endif
}

}  // namespace

struct Renderer::Impl {
    SDL_Renderer* sdl = nullptr;
    SDL_Surface* framebuffer = nullptr;  // software renderers: the pixels they draw into
    bool forWindow = false;
    Texture* target = nullptr;
    // Effective clip rects (each already intersected with the one below).
    std::vector<SDL_Rect> windowClips;
    std::vector<SDL_Rect> targetClips;
    std::unordered_set<Texture*> textures;
    bool geometryFailureLogged = false;
    // The pixels of a blur pass done in memory, kept between frames.
    std::vector<Uint8> blurIn;
    std::vector<Uint8> blurOut;
    std::vector<Uint8> blurRow;
    std::vector<std::uint16_t> blurSum;
    // Tinted full-target draws of textures with the tint baked in, by
    // texture: a draw is baked once it repeats (one that changes every
    // frame, such as a fade, is not worth a copy each frame). The most
    // recent few per texture.
    struct Baked {
        SDL_Vertex vertices[4]{};
        int width = 0;  // of the target
        int height = 0;
        std::unique_ptr<Texture> copy;  // nullptr: seen once, or refused
        bool refused = false;           // not opaque: the blend would differ
        std::uint64_t lastUse = 0;
    };
    static constexpr std::size_t MAX_BAKED = 4;
    std::unordered_map<const Texture*, std::vector<Baked>> baked;
    std::uint64_t bakeClock = 0;
    // The pixels of small pictures, with each row's stretches that are not
    // clear (software renderers only; see DrawCopyFromMemory).
    struct InMemory {
        struct Run {
            int start = 0;
            int length = 0;
            bool opaque = false;
        };
        // Opaque stretches shorter than this are blended with their
        // neighbours rather than copied on their own.
        static constexpr int MIN_COPIED = 8;
        int width = 0;
        int height = 0;
        std::vector<Uint8> pixels;          // RGBA32, rows from the top
        std::vector<Run> runs;              // row by row
        std::vector<std::size_t> rowStart;  // first run of each row; height + 1
    };
    static constexpr int MAX_IN_MEMORY_TEXELS = 128 * 128;
    std::unordered_map<const Texture*, InMemory> inMemory;

    std::vector<SDL_Rect>& Clips() { return target != nullptr ? targetClips : windowClips; }
    // True when the clip stack leaves nothing to draw on.
    bool ClippedAway() {
        const std::vector<SDL_Rect>& clips = Clips();
        return !clips.empty() && IsEmpty(clips.back());
    }
    // The renderer draws in memory (no graphics card); set when it is made.
    bool software = false;
    // `area`: the target's pixels to make (whole pixels within the target).
    bool BlurInMemory(const Texture& source, bool alongX, const SDL_Rect& area);
    // Whether `texture` can be drawn with this renderer.
    bool Usable(const Texture& texture, Renderer* self) const {
        return texture.Sdl() != nullptr && texture.Owner() == self;
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {
    SDL_SetRenderDrawBlendMode(_impl->sdl, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    _impl->software =
        SDL_GetRendererInfo(_impl->sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Renderer::~Renderer() {
    // SDL destroys a renderer's textures with it; the objects that held them
    // must not touch them afterwards.
    // Destroying SDL's renderer with a target still set leaks a little of SDL's memory.
    if (_impl->target != nullptr) SDL_SetRenderTarget(_impl->sdl, nullptr);
    for (Texture* texture : _impl->textures) texture->Detach();
    _impl->textures.clear();
    if (g_current == this) g_current = nullptr;
    SDL_DestroyRenderer(_impl->sdl);
    if (_impl->framebuffer != nullptr) SDL_FreeSurface(_impl->framebuffer);
}

std::unique_ptr<Renderer> Renderer::ForWindow(SDL_Window* window) {
    if (window == nullptr) {
        Log::Error("cannot make a renderer: no window");
        return nullptr;
    }
    SDL_Renderer* sdl = SDL_CreateRenderer(
        window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (sdl == nullptr) {
        Log::Warning("no hardware renderer for the window (" + sdlsupport::LastError() +
                     "); drawing in software");
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (sdl == nullptr) {
        Log::Error("cannot make a renderer for the window: " + sdlsupport::LastError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->sdl = sdl;
    impl->forWindow = true;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::Software(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("cannot make a software renderer of " + std::to_string(width) + "x" +
                   std::to_string(height));
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        Log::Error("cannot make a framebuffer of " + std::to_string(width) + "x" +
                   std::to_string(height) + ": " + sdlsupport::LastError());
        return nullptr;
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (sdl == nullptr) {
        Log::Error("cannot make a software renderer: " + sdlsupport::LastError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->sdl = sdl;
    impl->framebuffer = surface;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer* Renderer::Current() {
    return g_current;
}
void Renderer::SetCurrent(Renderer* renderer) {
    g_current = renderer;
}

SDL_Renderer* Renderer::Sdl() const {
    return _impl->sdl;
}

int Renderer::Width() const {
    if (_impl->target != nullptr) return _impl->target->Width();
    // A framebuffer keeps its size (asked of every quad drawn).
    if (_impl->framebuffer != nullptr) return _impl->framebuffer->w;
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(_impl->sdl, &w, &h);
    return w;
}

int Renderer::Height() const {
    if (_impl->target != nullptr) return _impl->target->Height();
    // A framebuffer keeps its size (asked of every quad drawn).
    if (_impl->framebuffer != nullptr) return _impl->framebuffer->h;
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(_impl->sdl, &w, &h);
    return h;
}

void Renderer::Clear(Color color) {
    SDL_Color c = sdlsupport::ToSdlColor(color);
    SDL_SetRenderDrawColor(_impl->sdl, c.r, c.g, c.b, c.a);
    SDL_RenderClear(_impl->sdl);
}

bool Renderer::OutsideDrawingArea(const std::array<Vec2, 4>& corners) const {
    float x0 = corners[0].x;
    float x1 = x0;
    float y0 = corners[0].y;
    float y1 = y0;
    for (const Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    SDL_Rect area{0, 0, Width(), Height()};
    const std::vector<SDL_Rect>& clips = _impl->Clips();
    if (!clips.empty()) area = clips.back();
    // A pixel of slack on every side: what SDL rounds onto an edge still
    // goes to SDL.
    return x1 < static_cast<float>(area.x) - 1.0f || y1 < static_cast<float>(area.y) - 1.0f ||
           x0 > static_cast<float>(area.x + area.w) + 1.0f ||
           y0 > static_cast<float>(area.y + area.h) + 1.0f;
}

bool Renderer::DrawBakedCover(const Texture& texture, const SDL_Vertex (&vertices)[4]) {
    const SDL_Color c = vertices[0].color;
    if (texture.IsTarget() || c.a != 255 || (c.r == 255 && c.g == 255 && c.b == 255)) return false;
    const int w = Width();
    const int h = Height();
    // Only a quad over the whole target, unclipped: then the copy is the
    // whole picture and is drawn unscaled.
    const std::vector<SDL_Rect>& clips = _impl->Clips();
    if (!clips.empty() &&
        !(clips.back().x <= 0 && clips.back().y <= 0 && clips.back().x + clips.back().w >= w &&
          clips.back().y + clips.back().h >= h)) {
        return false;
    }
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    if (!(vertices[0].position.x <= 0.0f && vertices[0].position.y <= 0.0f &&
          vertices[2].position.x >= fw && vertices[2].position.y >= fh &&
          vertices[1].position.y == vertices[0].position.y &&
          vertices[3].position.x == vertices[0].position.x &&
          vertices[1].position.x == vertices[2].position.x &&
          vertices[3].position.y == vertices[2].position.y)) {
        return false;
    }
    std::vector<Impl::Baked>& entries = _impl->baked[&texture];
    auto entry = std::find_if(entries.begin(), entries.end(), [&](const Impl::Baked& b) {
        return b.width == w && b.height == h &&
               std::memcmp(b.vertices, vertices, sizeof b.vertices) == 0;
    });
    if (entry == entries.end()) {
        if (entries.size() >= Impl::MAX_BAKED) {
            entries.erase(std::min_element(
                entries.begin(), entries.end(),
                [](const Impl::Baked& a, const Impl::Baked& b) { return a.lastUse < b.lastUse; }));
        }
        Impl::Baked seen;
        std::memcpy(seen.vertices, vertices, sizeof seen.vertices);
        seen.width = w;
        seen.height = h;
        seen.lastUse = ++_impl->bakeClock;
        entries.push_back(std::move(seen));
        return false;
    }
    entry->lastUse = ++_impl->bakeClock;
    if (entry->refused) return false;
    if (!entry->copy) {
        entry->refused = true;  // unless it is made and turns out opaque
        std::unique_ptr<Texture> copy = Texture::CreateTarget(*this, w, h);
        if (!copy) return false;
        // SDL's own tinted draw, without blending: over opaque texels a
        // blended draw writes exactly these bytes.
        static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
        SDL_Texture* sdlTexture = texture.Sdl();
        SDL_SetRenderTarget(_impl->sdl, copy->Sdl());
        SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_NONE);
        const bool drawn = SDL_RenderGeometry(_impl->sdl, sdlTexture, vertices, 4, INDICES, 6) == 0;
        SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
        std::vector<Uint8> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        const bool read = drawn && SDL_RenderReadPixels(_impl->sdl, nullptr, SDL_PIXELFORMAT_RGBA32,
                                                        pixels.data(), w * 4) == 0;
        SDL_SetRenderTarget(_impl->sdl, _impl->target != nullptr ? _impl->target->Sdl() : nullptr);
        ApplyClip();
        if (!read) return false;
        for (std::size_t a = 3; a < pixels.size(); a += 4)
            if (pixels[a] != 255) return false;
        entry->refused = false;
        entry->copy = std::move(copy);
    }
    SDL_Texture* baked = entry->copy->Sdl();
    SDL_SetTextureBlendMode(baked, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_impl->sdl, baked, nullptr, nullptr);
    SDL_SetTextureBlendMode(baked, SDL_BLENDMODE_BLEND);
    return true;
}

void Renderer::DrawQuad(const Texture* texture, Rect source, const std::array<Vec2, 4>& corners,
                        Color color) {
    if (_impl->ClippedAway()) return;
    if (texture != nullptr && !_impl->Usable(*texture, this)) return;
    if (OutsideDrawingArea(corners)) return;
    const SDL_Color c = sdlsupport::ToSdlColor(color);
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
    if (texture != nullptr) {
        const float w = static_cast<float>(texture->Width());
        const float h = static_cast<float>(texture->Height());
        // Kept within [0, 1]: the software renderer refuses the whole quad
        // for a coordinate a rounding step outside.
        u0 = std::clamp(source.x / w, 0.0f, 1.0f);
        v0 = std::clamp(source.y / h, 0.0f, 1.0f);
        u1 = std::clamp((source.x + source.width) / w, 0.0f, 1.0f);
        v1 = std::clamp((source.y + source.height) / h, 0.0f, 1.0f);
    }
    const SDL_Vertex vertices[4] = {
        {{corners[0].x, corners[0].y}, c, {u0, v0}},
        {{corners[1].x, corners[1].y}, c, {u1, v0}},
        {{corners[2].x, corners[2].y}, c, {u1, v1}},
        {{corners[3].x, corners[3].y}, c, {u0, v1}},
    };
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255 && u0 == 0.0f &&
                       v0 == 0.0f && u1 == 1.0f && v1 == 1.0f;
    if (texture != nullptr && _impl->software && plain && DrawCopyFromMemory(*texture, corners))
        return;
    // The software renderer's tinted copy is many times slower than a plain
    // one: a tinted picture over the whole target is drawn from a copy with
    // the tint baked in once it repeats.
    if (texture != nullptr && _impl->software && DrawBakedCover(*texture, vertices)) return;
    static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
    if (SDL_RenderGeometry(_impl->sdl, texture != nullptr ? texture->Sdl() : nullptr, vertices, 4,
                           INDICES, 6) != 0 &&
        !_impl->geometryFailureLogged) {
        Log::Error("DrawQuad failed: " + sdlsupport::LastError());
        _impl->geometryFailureLogged = true;
    }
}

void Renderer::KeepInMemory(const Texture& texture, const Bitmap& image) {
    if (!_impl->software || _impl->framebuffer == nullptr ||
        image.Width() * image.Height() > Impl::MAX_IN_MEMORY_TEXELS) {
        return;
    }
    Impl::InMemory kept;
    kept.width = image.Width();
    kept.height = image.Height();
    kept.pixels.assign(image.Bytes().begin(), image.Bytes().end());
    kept.rowStart.reserve(static_cast<std::size_t>(kept.height) + 1);
    for (int y = 0; y < kept.height; ++y) {
        kept.rowStart.push_back(kept.runs.size());
        const Uint8* row = kept.pixels.data() + static_cast<std::size_t>(y) * kept.width * 4;
        auto alpha = [row](int x) { return row[x * 4 + 3]; };
        for (int x = 0; x < kept.width;) {
            if (alpha(x) == 0) {
                ++x;
                continue;
            }
            // A stretch that is not clear, cut into long opaque stretches
            // (copied) and the rest (blended, opaque texels too).
            int end = x;
            while (end < kept.width && alpha(end) != 0) ++end;
            int mixed = x;
            for (int at = x; at < end;) {
                int opaqueEnd = at;
                while (opaqueEnd < end && alpha(opaqueEnd) == 255) ++opaqueEnd;
                if (opaqueEnd - at >= Impl::InMemory::MIN_COPIED) {
                    if (at > mixed) kept.runs.push_back({mixed, at - mixed, false});
                    kept.runs.push_back({at, opaqueEnd - at, true});
                    mixed = opaqueEnd;
                }
                at = std::max(opaqueEnd, at + 1);
            }
            if (end > mixed) kept.runs.push_back({mixed, end - mixed, false});
            x = end;
        }
    }
    kept.rowStart.push_back(kept.runs.size());
    _impl->inMemory[&texture] = std::move(kept);
}

bool Renderer::DrawCopyFromMemory(const Texture& texture, const std::array<Vec2, 4>& corners) {
    if (_impl->target != nullptr || _impl->framebuffer == nullptr) return false;
    const auto found = _impl->inMemory.find(&texture);
    if (found == _impl->inMemory.end()) return false;
    const Impl::InMemory& picture = found->second;
    // An upright rect (NaN fails every test) exactly the picture's size as
    // SDL measures it: the software renderer takes such a quad for a copy
    // from (x, y) truncated, and blits it texel for texel when the
    // truncated size is the picture's.
    const float left = corners[0].x;
    const float top = corners[0].y;
    const float right = corners[2].x;
    const float bottom = corners[2].y;
    if (!(corners[1].x == right && corners[1].y == top && corners[3].x == left &&
          corners[3].y == bottom && left < right && top < bottom)) {
        return false;
    }
    if (static_cast<int>(right - left) != picture.width ||
        static_cast<int>(bottom - top) != picture.height) {
        return false;
    }
    SDL_Surface* surface = _impl->framebuffer;
    if (SDL_MUSTLOCK(surface) || surface->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    const int x = static_cast<int>(left);
    const int y = static_cast<int>(top);
    // The blit clipped to the clip rect within the framebuffer.
    SDL_Rect area{0, 0, surface->w, surface->h};
    const std::vector<SDL_Rect>& clips = _impl->Clips();
    if (!clips.empty() && SDL_IntersectRect(&area, &clips.back(), &area) != SDL_TRUE) return true;
    const int col0 = std::max(x, area.x) - x;
    const int col1 = std::min(x + picture.width, area.x + area.w) - x;
    const int row0 = std::max(y, area.y) - y;
    const int row1 = std::min(y + picture.height, area.y + area.h) - y;
    if (col0 >= col1 || row0 >= row1) return true;
    SDL_RenderFlush(_impl->sdl);  // what SDL still holds goes first
    auto* pixels = static_cast<Uint8*>(surface->pixels);
    for (int row = row0; row < row1; ++row) {
        // The row's pixel where the picture's column 0 lands (x may be left
        // of the framebuffer; only columns from col0 on are touched).
        Uint8* rowStart = pixels + static_cast<std::ptrdiff_t>(y + row) * surface->pitch;
        const Uint8* in = picture.pixels.data() + static_cast<std::size_t>(row) * picture.width * 4;
        for (std::size_t r = picture.rowStart[row]; r < picture.rowStart[row + 1]; ++r) {
            const Impl::InMemory::Run& run = picture.runs[r];
            const int from = std::max(run.start, col0);
            const int to = std::min(run.start + run.length, col1);
            if (from >= to) continue;
            Uint8* out = rowStart + static_cast<std::ptrdiff_t>(x + from) * 4;
            if (run.opaque) {
                std::memcpy(out, in + from * 4, static_cast<std::size_t>(to - from) * 4);
                continue;
            }
            BlendRun(out, in + from * 4, to - from);
        }
    }
    return true;
}

void Renderer::FillRect(Rect pixels, Color color) {
    if (_impl->ClippedAway()) return;
    const SDL_Color c = sdlsupport::ToSdlColor(color);
    SDL_SetRenderDrawColor(_impl->sdl, c.r, c.g, c.b, c.a);
    const SDL_FRect rect{pixels.x, pixels.y, pixels.width, pixels.height};
    SDL_RenderFillRectF(_impl->sdl, &rect);
}

void Renderer::PushClip(Rect pixels) {
    std::vector<SDL_Rect>& clips = _impl->Clips();
    SDL_Rect rect = ToPixels(pixels);
    if (!clips.empty()) {
        SDL_Rect both{};
        rect = SDL_IntersectRect(&clips.back(), &rect, &both) == SDL_TRUE ? both : SDL_Rect{};
    }
    clips.push_back(rect);
    ApplyClip();
}

void Renderer::PopClip() {
    std::vector<SDL_Rect>& clips = _impl->Clips();
    if (clips.empty()) {
        Log::Error("PopClip without a matching PushClip");
        return;
    }
    clips.pop_back();
    ApplyClip();
}

void Renderer::ApplyClip() {
    const std::vector<SDL_Rect>& clips = _impl->Clips();
    if (clips.empty()) {
        SDL_RenderSetClipRect(_impl->sdl, nullptr);
        return;
    }
    // An empty rect switches SDL's clipping off on some versions; drawing is
    // skipped for it instead (ClippedAway), so what SDL holds then is moot.
    const SDL_Rect rect = clips.back();
    SDL_RenderSetClipRect(_impl->sdl, IsEmpty(rect) ? nullptr : &rect);
}

void Renderer::SetTarget(Texture* target) {
    if (target == _impl->target) return;
    if (target != nullptr && (!target->IsTarget() || !_impl->Usable(*target, this))) {
        Log::Error("SetTarget: the texture is not a render target of this renderer");
        return;
    }
    if (SDL_SetRenderTarget(_impl->sdl, target != nullptr ? target->Sdl() : nullptr) != 0) {
        Log::Error("SetTarget failed: " + sdlsupport::LastError());
        return;
    }
    _impl->target = target;
    _impl->targetClips.clear();
    ApplyClip();
}

Texture* Renderer::Target() const {
    return _impl->target;
}

void Renderer::Blit(const Texture& source) {
    if (_impl->ClippedAway() || !_impl->Usable(source, this)) return;
    SDL_Texture* texture = source.Sdl();
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_impl->sdl, texture, nullptr, nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

void Renderer::BlitPart(const Texture& source, Rect from, Rect to) {
    if (_impl->ClippedAway() || !_impl->Usable(source, this)) return;
    const SDL_Rect src = ToPixels(from);
    const SDL_Rect dst = ToPixels(to);
    if (IsEmpty(src) || IsEmpty(dst)) return;
    SDL_Texture* texture = source.Sdl();
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_impl->sdl, texture, &src, &dst);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

// A software renderer blends the nine shifted copies texel by texel through
// its general scaling blitter, about 40 ms for one pass over half a 720p
// screen; the same sums done here on the pixels take a millisecond. Refused
// (false, and the copies are drawn instead) where the pass cannot be a plain
// texel-for-texel replacement of the target. Like the copies, it blurs the
// source as seen over black: the result is opaque.
bool Renderer::Impl::BlurInMemory(const Texture& source, bool alongX, const SDL_Rect& area) {
    if (target == nullptr || !source.IsTarget() || !Clips().empty()) return false;
    Uint32 format = 0;
    int w = 0;
    int h = 0;
    if (SDL_QueryTexture(target->Sdl(), &format, nullptr, &w, &h) != 0 ||
        format != SDL_PIXELFORMAT_RGBA32 || w != source.Width() || h != source.Height()) {
        return false;
    }
    if (IsEmpty(area)) return true;
    constexpr int HALF = BLUR_TAPS / 2;
    // The source pixels the area's sums reach: HALF more along the axis.
    SDL_Rect reach = area;
    if (alongX) {
        reach.x = std::max(0, area.x - HALF);
        reach.w = std::min(w, area.x + area.w + HALF) - reach.x;
    } else {
        reach.y = std::max(0, area.y - HALF);
        reach.h = std::min(h, area.y + area.h + HALF) - reach.y;
    }
    const std::size_t inRowBytes = static_cast<std::size_t>(reach.w) * 4;
    const std::size_t rowBytes = static_cast<std::size_t>(area.w) * 4;
    blurIn.resize(inRowBytes * static_cast<std::size_t>(reach.h));
    blurOut.resize(rowBytes * static_cast<std::size_t>(area.h));
    SDL_SetRenderTarget(sdl, source.Sdl());
    const bool read =
        SDL_RenderReadPixels(sdl, &reach, format, blurIn.data(), static_cast<int>(inRowBytes)) == 0;
    SDL_SetRenderTarget(sdl, target->Sdl());
    if (!read) return false;
    // The source over black first (a drawn screen has the odd 254 alpha).
    for (std::size_t texel = 0; texel < blurIn.size(); texel += 4) {
        const unsigned a = blurIn[texel + 3];
        if (a == 255) continue;
        for (std::size_t c = texel; c < texel + 3; ++c)
            blurIn[c] = static_cast<Uint8>((blurIn[c] * a + 127) / 255);
        blurIn[texel + 3] = 255;
    }
    // Each byte on its own (the alphas stay 255); beyond the edges the edge
    // texel repeats. Row by row, over the row's bytes, so the sums run as
    // vectors.
    // A row of the area with the source texels HALF to either side, the
    // texture's edge texels repeated where it ends.
    if (alongX) blurRow.resize(rowBytes + 2 * HALF * 4);
    blurSum.resize(rowBytes);
    const Uint8* taps[BLUR_TAPS];
    for (int row = 0; row < area.h; ++row) {
        if (alongX) {
            const Uint8* in = blurIn.data() + static_cast<std::size_t>(row) * inRowBytes;
            Uint8* out = blurRow.data();
            const int first = area.x - HALF;  // the texel under the row's first tap
            int p = 0;
            for (; first + p < 0; ++p) std::memcpy(out + p * 4, in, 4);
            const int inside = reach.x + reach.w - (first + p);
            std::memcpy(out + p * 4, in + (first + p - reach.x) * 4,
                        static_cast<std::size_t>(inside) * 4);
            p += inside;
            for (; p < area.w + 2 * HALF; ++p) std::memcpy(out + p * 4, in + (reach.w - 1) * 4, 4);
            for (int tap = 0; tap < BLUR_TAPS; ++tap) taps[tap] = blurRow.data() + tap * 4;
        } else {
            for (int tap = 0; tap < BLUR_TAPS; ++tap) {
                const int from = std::clamp(area.y + row + tap - HALF, 0, h - 1) - reach.y;
                taps[tap] = blurIn.data() + static_cast<std::size_t>(from) * inRowBytes;
            }
        }
        // The weights add up to 255, so the rounded sum fits 16 bits, and
        // x / 255 is (x + 1 + (x >> 8)) >> 8 for every such x. One tap at a
        // time over the whole row, into sums of their own, so each loop runs
        // as vectors.
        // Blocks of a fixed count vectorise at -O2 (whose cost model takes
        // no loop that needs a scalar tail); the tail runs on its own.
        std::uint16_t* __restrict sum = blurSum.data();
        std::fill(blurSum.begin(), blurSum.end(), std::uint16_t{127});
        constexpr std::size_t BLOCK = 64;
        const std::size_t whole = rowBytes - rowBytes % BLOCK;
        for (int tap = 0; tap < BLUR_TAPS; ++tap) {
            const Uint8* __restrict from = taps[tap];
            const auto weight = static_cast<std::uint16_t>(BLUR_WEIGHTS[tap]);
            for (std::size_t b = 0; b < whole; b += BLOCK) {
                for (std::size_t i = b; i < b + BLOCK; ++i)
                    sum[i] = static_cast<std::uint16_t>(sum[i] + weight * from[i]);
            }
            for (std::size_t i = whole; i < rowBytes; ++i)
                sum[i] = static_cast<std::uint16_t>(sum[i] + weight * from[i]);
        }
        Uint8* __restrict out = blurOut.data() + static_cast<std::size_t>(row) * rowBytes;
        for (std::size_t b = 0; b < whole; b += BLOCK) {
            for (std::size_t i = b; i < b + BLOCK; ++i)
                out[i] = static_cast<Uint8>((sum[i] + 1 + (sum[i] >> 8)) >> 8);
        }
        for (std::size_t i = whole; i < rowBytes; ++i)
            out[i] = static_cast<Uint8>((sum[i] + 1 + (sum[i] >> 8)) >> 8);
    }
    return SDL_UpdateTexture(target->Sdl(), &area, blurOut.data(), static_cast<int>(rowBytes)) == 0;
}

void Renderer::BlurPass(const Texture& source, int pass, const std::optional<Rect>& area) {
    if (!_impl->Usable(source, this)) return;
    if (&source == _impl->target) {
        Log::Error("BlurPass: the source is the current target");
        return;
    }
    SDL_Rect pixels{0, 0, Width(), Height()};
    if (area) {
        const SDL_Rect wanted = ToPixels(*area);
        if (SDL_IntersectRect(&pixels, &wanted, &pixels) != SDL_TRUE) pixels = {};
    }
    if (_impl->software && _impl->BlurInMemory(source, pass == 0, pixels)) return;
    // Without shaders: the source is drawn nine times, shifted by -4..4
    // target pixels along the axis and weighted by the kernel, adding up in a
    // target cleared to black. The strip a shifted copy leaves uncovered is
    // filled with the source's edge row or column, so borders do not darken.
    Clear({0.0f, 0.0f, 0.0f, 1.0f});
    if (_impl->ClippedAway()) return;
    SDL_Texture* texture = source.Sdl();
    const bool alongX = pass == 0;
    const float w = static_cast<float>(Width());
    const float h = static_cast<float>(Height());
    const int sw = source.Width();
    const int sh = source.Height();
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
    for (int tap = 0; tap < BLUR_TAPS; ++tap) {
        const int shift = tap - BLUR_TAPS / 2;
        const float s = static_cast<float>(shift);
        SDL_SetTextureAlphaMod(texture, BLUR_WEIGHTS[tap]);
        const SDL_FRect whole = alongX ? SDL_FRect{s, 0.0f, w, h} : SDL_FRect{0.0f, s, w, h};
        SDL_RenderCopyF(_impl->sdl, texture, nullptr, &whole);
        if (shift == 0) continue;
        SDL_Rect edge{};
        SDL_FRect gap{};
        if (alongX) {
            edge = shift > 0 ? SDL_Rect{0, 0, 1, sh} : SDL_Rect{sw - 1, 0, 1, sh};
            gap = shift > 0 ? SDL_FRect{0.0f, 0.0f, s, h} : SDL_FRect{w + s, 0.0f, -s, h};
        } else {
            edge = shift > 0 ? SDL_Rect{0, 0, sw, 1} : SDL_Rect{0, sh - 1, sw, 1};
            gap = shift > 0 ? SDL_FRect{0.0f, 0.0f, w, s} : SDL_FRect{0.0f, h + s, w, -s};
        }
        SDL_RenderCopyF(_impl->sdl, texture, &edge, &gap);
    }
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

Bitmap Renderer::ReadPixels() {
    Bitmap image(Width(), Height());
    if (image.Empty()) return image;
    if (SDL_RenderReadPixels(_impl->sdl, nullptr, SDL_PIXELFORMAT_RGBA32, image.Bytes().data(),
                             image.Width() * 4) != 0) {
        Log::Error("ReadPixels failed: " + sdlsupport::LastError());
        return Bitmap();
    }
    return image;
}

void Renderer::Present() {
    if (_impl->forWindow)
        SDL_RenderPresent(_impl->sdl);
    else
        SDL_RenderFlush(_impl->sdl);
}

void Renderer::Adopt(Texture& texture) {
    _impl->textures.insert(&texture);
}

void Renderer::Release(Texture& texture) {
    _impl->textures.erase(&texture);
    // Taken out first: the copies release themselves as they go.
    if (auto node = _impl->baked.extract(&texture); !node.empty()) node.mapped().clear();
    _impl->inMemory.erase(&texture);
    if (_impl->target == &texture) {
        SDL_SetRenderTarget(_impl->sdl, nullptr);
        _impl->target = nullptr;
        _impl->targetClips.clear();
        ApplyClip();
    }
}

void Renderer::Blank(Texture& target) {
    SDL_SetRenderTarget(_impl->sdl, target.Sdl());
    SDL_SetRenderDrawColor(_impl->sdl, 0, 0, 0, 0);
    SDL_RenderClear(_impl->sdl);
    SDL_SetRenderTarget(_impl->sdl, _impl->target != nullptr ? _impl->target->Sdl() : nullptr);
    ApplyClip();
}

}  // namespace platform
