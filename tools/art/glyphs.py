"""Lettering as SVG path data, from the glyph outlines of DejaVu Sans Bold.

SDL_image's SVG rasteriser draws no <text>, so every label in the game's
pictures is the outline of its glyphs written as one path. Advances come
from the font's metrics and pair kerning from its 'kern' table.
"""

import contextlib
import os

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

FONT_PATH = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "fonts",
                         "DejaVuSans-Bold.ttf")


_DIGITS = [2]


def num(v):
    """A coordinate with at most two decimals (see `precision`) and no
    trailing zeros."""
    s = f"{v:.{_DIGITS[-1]}f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


@contextlib.contextmanager
def precision(digits):
    """Writes coordinates with `digits` decimals inside the block (large
    pictures need no finer than a tenth of a unit)."""
    _DIGITS.append(digits)
    try:
        yield
    finally:
        _DIGITS.pop()


class _PathPen(BasePen):
    """Writes outlines as path data, mapping font units through (scale, dx, dy)
    with y turned down."""

    def __init__(self, glyph_set, scale, dx, dy):
        super().__init__(glyph_set)
        self.parts = []
        self.scale = scale
        self.dx = dx
        self.dy = dy

    def _pt(self, p):
        return f"{num(self.dx + p[0] * self.scale)} {num(self.dy - p[1] * self.scale)}"

    def _moveTo(self, p):
        self.parts.append("M" + self._pt(p))

    def _lineTo(self, p):
        self.parts.append("L" + self._pt(p))

    def _curveToOne(self, p1, p2, p3):
        self.parts.append("C" + " ".join(self._pt(p) for p in (p1, p2, p3)))

    def _qCurveToOne(self, p1, p2):
        self.parts.append("Q" + self._pt(p1) + " " + self._pt(p2))

    def _closePath(self):
        self.parts.append("Z")


class Lettering:
    """The bold face, loaded once."""

    def __init__(self, path=FONT_PATH):
        self.font = TTFont(path)
        self.glyph_set = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.upm = self.font["head"].unitsPerEm
        self.hmtx = self.font["hmtx"]
        self.kern = {}
        if "kern" in self.font:
            for table in self.font["kern"].kernTables:
                if hasattr(table, "kernTable"):
                    self.kern.update(table.kernTable)
        os2 = self.font["OS/2"]
        self.cap_height = getattr(os2, "sCapHeight", 0) or 1493

    def _glyph(self, ch):
        name = self.cmap.get(ord(ch))
        if name is None:
            raise ValueError(f"DejaVu Sans Bold has no glyph for {ch!r}")
        return name

    def width(self, text, size, spacing=0.0):
        """Advance width of `text` at `size` (units per em), with `spacing`
        extra units between letters."""
        scale = size / self.upm
        names = [self._glyph(c) for c in text]
        total = 0.0
        for i, name in enumerate(names):
            total += self.hmtx[name][0] * scale
            if i + 1 < len(names):
                total += self.kern.get((name, names[i + 1]), 0) * scale + spacing
        return total

    def path(self, text, x, baseline, size, anchor="start", spacing=0.0):
        """Path data for `text` with its baseline at `baseline`; `x` is the
        left end, the middle or the right end as `anchor` says."""
        scale = size / self.upm
        w = self.width(text, size, spacing)
        if anchor == "middle":
            x -= w / 2
        elif anchor == "end":
            x -= w
        names = [self._glyph(c) for c in text]
        parts = []
        pen_x = x
        for i, name in enumerate(names):
            pen = _PathPen(self.glyph_set, scale, pen_x, baseline)
            self.glyph_set[name].draw(pen)
            parts.extend(pen.parts)
            pen_x += self.hmtx[name][0] * scale
            if i + 1 < len(names):
                pen_x += self.kern.get((name, names[i + 1]), 0) * scale + spacing
        return "".join(parts)

    def fit_size(self, text, max_width, max_size, spacing=0.0):
        """The largest size up to `max_size` at which `text` fits `max_width`."""
        w = self.width(text, max_size, spacing)
        return max_size if w <= max_width else max_size * max_width / w

    def cap(self, size):
        """Height of a capital letter at `size`."""
        return self.cap_height * size / self.upm
