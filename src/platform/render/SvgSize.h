// The natural size of an SVG document read from its root element, without
// rasterising it: what the rasteriser makes of the document when it draws it
// at its own size. Not part of the drawing layer's interface. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace platform {

struct SvgSize {
    int width = 0;
    int height = 0;
    bool operator==(const SvgSize&) const = default;
};

// The size in whole pixels (fractions round up, as the rasteriser's surface
// does) from the root <svg> element's width and height, each given in px or
// without a unit, or else taken from its viewBox. nullopt whenever the
// document says anything this reading is not sure to agree with the
// rasteriser on (other units, a nested <svg>, odd syntax, a size that is not
// positive): the caller then rasterises to learn the size.
std::optional<SvgSize> ReadSvgSize(std::span<const std::uint8_t> document);

// The document ends with its root closed: "</svg>" (or a self-closing root
// <svg .../>), then only blanks and comments. False for a file cut short.
bool SvgIsWhole(std::span<const std::uint8_t> document);

}  // namespace platform
