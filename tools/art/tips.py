"""The pictures of the house interstitial's tip cards: tips/<name>.svg, one
per tip, an ivory and amber drawing on a dark rounded card (200 x 200)."""

import math

from svgkit import AMBER, IVORY, Svg, polygon_d
from glyphs import num

SIZE = 200
RED = "#e0483c"


def _card(svg):
    card = svg.linear("card", 0, 0, 0, 1, [(0, "#2b3040"), (1, "#181b25")])
    svg.rect(4, 4, 192, 192, rx=24, fill=card)
    svg.rect(5, 5, 190, 190, rx=23, fill="none", stroke=IVORY, stroke_width=2,
             stroke_opacity=0.35)


def _stroke(svg, d, width=6, colour=IVORY):
    svg.path(d, fill="none", stroke=colour, stroke_width=width, stroke_linecap="round",
             stroke_linejoin="round")


def _strings(svg, x0, x1, y0, step, n=6):
    for i in range(n):
        y = y0 + i * step
        svg.line(x0, y, x1, y, stroke=IVORY, stroke_width=1.5 + 0.5 * i, stroke_opacity=0.8)


def _arrow_head(svg, x, y, angle, size=14, colour=AMBER):
    a = math.radians(angle)
    tip = (x, y)
    back = (x - size * math.cos(a), y - size * math.sin(a))
    nx, ny = -math.sin(a) * size * 0.6, math.cos(a) * size * 0.6
    svg.path(polygon_d([tip, (back[0] + nx, back[1] + ny), (back[0] - nx, back[1] - ny)]),
             fill=colour)


def strum(svg):
    _strings(svg, 30, 170, 55, 18)
    _stroke(svg, "M100 36V150", 7, AMBER)
    _arrow_head(svg, 100, 168, 90, 20)


def chords(svg):
    # a neck seen from the front: six strings down, frets across, three fingers
    for i in range(6):
        x = 50 + i * 20
        svg.line(x, 40, x, 165, stroke=IVORY, stroke_width=2, stroke_opacity=0.8)
    svg.rect(46, 36, 108, 7, fill=IVORY)
    for j in range(1, 5):
        y = 40 + j * 31
        svg.line(48, y, 152, y, stroke=IVORY, stroke_width=3, stroke_opacity=0.5)
    for string, fret in ((1, 3), (2, 2), (4, 1)):
        svg.circle(50 + string * 20, 40 + fret * 31 - 15.5, 9, fill=AMBER)


def melody(svg):
    _strings(svg, 30, 170, 55, 18)
    svg.circle(120, 91, 22, fill=AMBER, opacity=0.25)
    svg.circle(120, 91, 12, fill=AMBER)
    svg.circle(70, 127, 8, fill=IVORY, opacity=0.6)
    svg.circle(160, 73, 8, fill=IVORY, opacity=0.6)


def song(svg):
    # a drum and two notes: the band plays along
    svg.ellipse(80, 150, 45, 12, fill="#3a3f4f", stroke=IVORY, stroke_width=3)
    svg.rect(35, 112, 90, 38, fill="#3a3f4f")
    svg.line(35, 112, 35, 150, stroke=IVORY, stroke_width=3)
    svg.line(125, 112, 125, 150, stroke=IVORY, stroke_width=3)
    svg.ellipse(80, 112, 45, 12, fill=IVORY)
    _stroke(svg, "M60 70L95 100M110 65L85 100", 5)
    for x, y in ((140, 80), (168, 66)):
        svg.ellipse(x, y, 10, 8, fill=AMBER)
        svg.line(x + 9, y, x + 9, y - 42, stroke=AMBER, stroke_width=4)
    svg.line(149, 38, 177, 24, stroke=AMBER, stroke_width=6)


def tracklist(svg):
    for i in range(4):
        y = 50 + i * 32
        colour = AMBER if i == 1 else IVORY
        svg.rect(70, y, 100, 12, rx=6, fill=colour, opacity=1 if i == 1 else 0.7)
        svg.circle(45, y + 6, 7, fill=colour, opacity=1 if i == 1 else 0.7)
    svg.path(polygon_d([(26, 76), (26, 100), (40, 88)]), fill=AMBER)


def record(svg):
    svg.circle(100, 100, 58, fill="none", stroke=IVORY, stroke_width=6)
    svg.circle(100, 100, 38, fill=RED)
    for r in (72, 84):
        a0, a1 = math.radians(-35), math.radians(35)
        sx, sy = 100 + r * math.cos(a0), 100 + r * math.sin(a0)
        ex, ey = 100 + r * math.cos(a1), 100 + r * math.sin(a1)
        _stroke(svg, f"M{num(sx)} {num(sy)}A{r} {r} 0 0 1 {num(ex)} {num(ey)}", 4, AMBER)


def effects(svg):
    for i, level in enumerate((0.3, 0.7, 0.5)):
        x = 60 + i * 40
        svg.rect(x - 4, 40, 8, 120, rx=4, fill=IVORY, opacity=0.5)
        y = 160 - level * 120
        svg.rect(x - 16, y - 8, 32, 16, rx=5, fill=AMBER)


def _guitar(svg, x, y, colour, scale=1.0):
    s = scale
    svg.rect(x - 4 * s, y - 70 * s, 8 * s, 55 * s, fill=IVORY)
    svg.rect(x - 7 * s, y - 80 * s, 14 * s, 14 * s, rx=3 * s, fill=IVORY)
    svg.circle(x, y - 8 * s, 15 * s, fill=colour)
    svg.circle(x, y + 12 * s, 20 * s, fill=colour)
    svg.circle(x, y + 2 * s, 6 * s, fill="#181b25")


def instruments(svg):
    for i, colour in enumerate(("#c8843c", "#4a7bd0", RED, "#7a4cc0")):
        _guitar(svg, 40 + i * 40, 118, colour, 0.8)


def unlock(svg):
    _stroke(svg, "M72 95V70A28 28 0 0 1 128 70V58", 12)
    svg.rect(55, 92, 90, 70, rx=12, fill=AMBER)
    svg.circle(100, 120, 9, fill="#181b25")
    svg.rect(96, 122, 8, 20, rx=3, fill="#181b25")


def lefthanded(svg):
    _strings(svg, 40, 160, 70, 12)
    _stroke(svg, "M60 45H140", 6, AMBER)
    _arrow_head(svg, 160, 45, 0, 18)
    _stroke(svg, "M140 155H60", 6, AMBER)
    _arrow_head(svg, 40, 155, 180, 18)


TIPS = {
    "strum": ("a swipe across six strings", strum),
    "chords": ("a chord's shape on a neck", chords),
    "melody": ("a lit note on the strings", melody),
    "song": ("a drum and notes", song),
    "tracklist": ("a track list with one track chosen", tracklist),
    "record": ("a record button", record),
    "effects": ("three effect sliders", effects),
    "instruments": ("four guitars", instruments),
    "unlock": ("an open lock", unlock),
    "lefthanded": ("the strings turned round", lefthanded),
}


def build():
    out = {}
    for name, (what, draw) in TIPS.items():
        svg = Svg(SIZE, SIZE, f"tips/{name}: {what}, for the house tip card")
        _card(svg)
        draw(svg)
        out["tips/" + name] = svg
    return out
