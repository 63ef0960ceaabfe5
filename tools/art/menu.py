"""The menu's pictures: a guitar neck seen from above (no strings: the string
pictures are laid over it) and the title lettering."""

import random

from glyphs import Lettering, num
from svgkit import AMBER, IVORY, Svg, polygon_d

NUT_X = 168.0
END_X = 886.0
SCALE = 1250.0  # string length in picture units, for the fret spacing


def _edge(x, top):
    """Upper (top=True) or lower edge of the fingerboard at x: it widens a
    little from the nut to the end."""
    t = (x - NUT_X) / (END_X - NUT_X)
    half = 72 + 10 * t
    return 150 - half if top else 150 + half


def fret_x(n):
    return NUT_X + SCALE * (1 - 2 ** (-n / 12.0))


def neck():
    svg = Svg(900, 300, "menu/neck: a guitar neck seen from above, headstock at the left, "
                        "frets and pearl inlays; no strings (they are laid over it)")
    rng = random.Random(11)

    # soft shadow under the whole neck
    shadow = svg.linear("shadow", 0, 0, 0, 1, [(0, "#000000", 0), (0.5, "#000000", 0.5),
                                               (1, "#000000", 0)])
    svg.rect(10, 60, 880, 190, rx=30, fill=shadow)

    # headstock
    head = svg.linear("head", 0, 0, 0, 1, [(0, "#4a2e1b"), (0.5, "#2a1a10"), (1, "#3e2617")])
    head_d = ("M176 74C150 72 120 58 92 44C66 32 30 30 14 40C4 48 4 70 6 150"
              "C4 230 4 252 14 260C30 270 66 268 92 256C120 242 150 228 176 226Z")
    svg.path(head_d, fill=head, stroke="#120a05", stroke_width=2)
    gloss = svg.linear("gloss", 0, 0, 0, 1, [(0, "#ffffff", 0.16), (0.4, "#ffffff", 0),
                                             (1, "#ffffff", 0)])
    svg.path(head_d, fill=gloss)

    # tuners: a post on the face, the key outside the edge
    chrome = svg.linear("chrome", 0, 0, 0, 1, [(0, "#f7f8fa"), (0.45, "#b9bec6"),
                                               (0.55, "#8d939c"), (1, "#e6e9ed")])
    key = svg.radial("key", 0.4, 0.35, 0.7, [(0, "#fffdf5"), (0.6, "#e8dcc0"), (1, "#a89877")])
    for i, x in enumerate((42, 86, 130)):
        for top in (True, False):
            y_post = 84 + 6 * i if top else 216 - 6 * i
            y_key = 18 + 10 * i if top else 282 - 10 * i
            svg.rect(x - 4, min(y_key, y_post), 8, abs(y_post - y_key), fill=chrome)
            svg.ellipse(x, y_key, 15, 9, fill=key, stroke="#6e6148", stroke_width=1.2)
            svg.circle(x, y_post, 9, fill=chrome, stroke="#4d525a", stroke_width=1.2)
            svg.circle(x, y_post, 3.5, fill="#3a3f47")

    # fingerboard
    board = svg.linear("board", 0, 0, 0, 1, [(0, "#4a2c1a"), (0.25, "#331e11"), (0.6, "#28170d"),
                                              (1, "#3e2516")])
    outline = [(NUT_X, _edge(NUT_X, True)), (END_X, _edge(END_X, True)),
               (END_X + 6, 150), (END_X, _edge(END_X, False)), (NUT_X, _edge(NUT_X, False))]
    svg.path(polygon_d(outline), fill=board)
    # grain: long, slightly wavy dark and light streaks
    dark, light = [], []
    for i in range(46):
        y0 = rng.uniform(82, 218)
        wave = rng.uniform(-2.5, 2.5)
        x0 = rng.uniform(NUT_X, END_X - 200)
        x1 = min(END_X - 4, x0 + rng.uniform(160, 520))
        seg = (f"M{num(x0)} {num(y0)}C{num(x0 + (x1 - x0) / 3)} {num(y0 + wave)} "
               f"{num(x0 + 2 * (x1 - x0) / 3)} {num(y0 - wave)} {num(x1)} {num(y0 + wave / 2)}")
        (dark if i % 3 else light).append(seg)
    svg.path("".join(dark), fill="none", stroke="#120804", stroke_width=1.1, stroke_opacity=0.45)
    svg.path("".join(light), fill="none", stroke="#7a4e30", stroke_width=0.9, stroke_opacity=0.35)

    # binding along both edges
    svg.path(f"M{NUT_X} {num(_edge(NUT_X, True))}L{END_X} {num(_edge(END_X, True))}",
             stroke="#efe4c8", stroke_width=3, fill="none")
    svg.path(f"M{NUT_X} {num(_edge(NUT_X, False))}L{END_X} {num(_edge(END_X, False))}",
             stroke="#efe4c8", stroke_width=3, fill="none")

    # inlays, between the frets they mark
    pearl = svg.radial("pearl", 0.38, 0.32, 0.7, [(0, "#ffffff"), (0.45, "#efe9f4"),
                                                  (0.75, "#d9e6ea"), (1, "#b8b0c4")])
    for n in (3, 5, 7, 9, 12):
        x = (fret_x(n - 1) + fret_x(n)) / 2
        if n == 12:
            svg.circle(x, 112, 9, fill=pearl)
            svg.circle(x, 188, 9, fill=pearl)
        else:
            svg.circle(x, 150, 10, fill=pearl)

    # frets
    wire = svg.linear("wire", 0, 0, 1, 0, [(0, "#6f747b"), (0.45, "#f4f6f8"), (1, "#7d828a")])
    for n in range(1, 16):
        x = fret_x(n)
        if x > END_X - 4:
            break
        top, bottom = _edge(x, True) + 1.5, _edge(x, False) - 1.5
        svg.rect(x - 2.5, top + 2, 5, bottom - top, fill="#000000", opacity=0.35)
        svg.rect(x - 2.5, top, 5, bottom - top, rx=1.5, fill=wire)

    # the nut (bone) with its six slots
    bone = svg.linear("bone", 0, 0, 1, 0, [(0, "#d8cdb2"), (0.5, "#fbf6ea"), (1, "#cfc3a6")])
    svg.rect(NUT_X - 10, _edge(NUT_X, True) - 2, 12, 148, rx=2, fill=bone,
             stroke="#8d7f62", stroke_width=1)
    for i in range(6):
        y = 150 - 62.5 + 25 * i
        svg.rect(NUT_X - 10, y - 1.2, 12, 2.4, fill="#8d7f62", opacity=0.7)
    return svg


def title():
    lettering = Lettering()
    svg = Svg(600, 120, "menu/title: the word Fretline, ivory letters on an amber edge")
    text = "Fretline"
    size = lettering.fit_size(text, 540, 104, spacing=2)
    baseline = 94
    d = lettering.path(text, 300, baseline, size, anchor="middle", spacing=2)
    svg.path(d, fill="#000000", opacity=0.45, transform="translate(3 7)")
    edge = svg.linear("edge", 0, 0, 0, 1, [(0, "#ffc640"), (1, "#c97600")])
    svg.path(d, fill=edge, stroke="#c97600", stroke_width=3, stroke_linejoin="round",
             transform="translate(0 4)")
    face = svg.linear("face", 0, 0, 0, 1, [(0, "#fffdf7"), (0.55, IVORY), (1, "#e2cd9e")])
    svg.path(d, fill=face, stroke=AMBER, stroke_width=1.6, stroke_linejoin="round")
    width = lettering.width(text, size, spacing=2)
    line = svg.linear("line", 0, 0, 1, 0, [(0, AMBER, 0), (0.2, AMBER, 1), (0.8, AMBER, 1),
                                           (1, AMBER, 0)])
    svg.rect(300 - width / 2, 108, width, 3.5, rx=1.75, fill=line)
    return svg


def build():
    return {"menu/neck": neck(), "menu/title": title()}
