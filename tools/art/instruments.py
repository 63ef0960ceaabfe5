"""Instrument button faces: a small guitar lying with its neck to the right
over a label, on a transparent 120 x 80 picture (the case plate lies under
it)."""

from glyphs import Lettering
from svgkit import IVORY, Svg, circle_d

LABELS = {
    "acoustic": ("ACOUSTIC", "АКУСТИКА"),
    "bass": ("BASS", "БАС"),
    "electro": ("ELECTRIC", "ЭЛЕКТРО"),
    "rock": ("ROCK", "РОК"),
}

# A double-cutaway solid body, horns towards the neck, centred on y 30.
SOLID_BODY = ("M58 25C61 22 65 15 69 11.5C71.5 9.3 69.5 6.2 65 7C57 8.5 50 12 42 11"
              "C31 9.5 22 4.5 13 7.5C4.5 10.5 3.5 22 6 30C3.5 38 4.5 49.5 13 52.5"
              "C22 55.5 32 51 42 49.5C50 48.5 56 52 61.5 52.5C66 53 67.5 49.5 64.5 46.5"
              "C61.5 43 59.5 38 58 35Z")


def _neck(svg, x0, x1, half, colour, frets, dot_colour, fret_colour="#d9d4c8"):
    svg.rect(x0, 30 - half, x1 - x0, 2 * half, fill=colour)
    for i in range(1, frets + 1):
        x = x0 + (x1 - x0) * (1 - 0.5 ** (i / 6.0)) * 1.6
        if x >= x1 - 1:
            break
        svg.line(x, 30 - half, x, 30 + half, stroke=fret_colour, stroke_width=0.6)
        if i in (3, 5, 7, 9):
            svg.circle(x - 1.6, 30, 0.9, fill=dot_colour)


def _strings(svg, x0, x1, count, spread):
    for i in range(count):
        y = 30 - spread + 2 * spread * i / (count - 1)
        svg.line(x0, y, x1, y, stroke="#f3efe6", stroke_width=0.35, stroke_opacity=0.8)


def _pegs(svg, xs, y, r=1.6):
    for x in xs:
        svg.circle(x, y, r, fill="#dcdfe4", stroke="#6d727a", stroke_width=0.5)


def acoustic(svg):
    top = svg.linear("top", 0, 0, 0, 1, [(0, "#f6d394"), (0.5, "#e0ad62"), (1, "#b97f3a")])
    body = ("M8 30C8 15 18 8 30 8C42 8 46 14 52 14C58 14 60 10 66 10C74 10 78 20 78 30"
            "C78 40 74 50 66 50C60 50 58 46 52 46C46 46 42 52 30 52C18 52 8 45 8 30Z")
    svg.path(body, fill="#000000", opacity=0.35, transform="translate(1 1.5)")
    svg.path(body, fill=top, stroke="#4a2a12", stroke_width=1.6)
    svg.path(circle_d(56, 30, 9.5) + circle_d(56, 30, 7.5, reverse=True), fill="#5b3518")
    svg.circle(56, 30, 7, fill="#1a100a")
    svg.rect(20, 25, 6, 10, rx=1.5, fill="#3a2212")
    _neck(svg, 64, 104, 3.2, "#3a2314", 12, "#efe6d0")
    svg.path("M103 26.2L117 24.5Q119 24.5 119 26.5V33.5Q119 35.5 117 35.5L103 33.8Z",
             fill="#3a2314", stroke="#1d110a", stroke_width=0.6)
    _pegs(svg, (107, 111, 115), 23.2)
    _pegs(svg, (107, 111, 115), 36.8)
    _strings(svg, 23, 104, 6, 2.2)


def electro(svg):
    burst = svg.radial("burst", 0.42, 0.5, 0.56,
                       [(0, "#ffd25a"), (0.45, "#f08a1c"), (0.75, "#a8300e"), (1, "#2a0d05")])
    svg.path(SOLID_BODY, fill="#000000", opacity=0.35, transform="translate(1 1.5)")
    svg.path(SOLID_BODY, fill=burst, stroke="#1a0904", stroke_width=1.2)
    svg.path("M56 25.5C52 20 44 19 36 20C28 21 22 26 22 31C22 38 30 41 38 40"
             "C46 39 50 42 54 42C58 42 58 37 56 34Z", fill="#f5f1e6", stroke="#c9c2b0",
             stroke_width=0.6)
    for x in (28, 38, 48):
        svg.rect(x - 1.8, 25, 3.6, 10, rx=1.8, fill="#f9f7f1", stroke="#9b968a",
                 stroke_width=0.5)
    svg.rect(16, 25.5, 3, 9, rx=0.8, fill="#c9ccd2", stroke="#7e838b", stroke_width=0.4)
    _neck(svg, 58, 101, 3.0, "#e9c98c", 14, "#3a2a1a", "#7d6a4c")
    svg.path("M100 27L104 24.3C108 22 114 21 117.5 22.5C119.5 23.5 118.5 26 116.5 26.5"
             "L110 28C109 30 110 32 112 33L100 33Z", fill="#e9c98c", stroke="#a68450",
             stroke_width=0.6)
    _pegs(svg, (104, 107.5, 111, 114.5), 22.4, 1.3)
    _strings(svg, 17.5, 101, 6, 2.0)


def bass(svg):
    wine = svg.linear("wine", 0, 0, 0, 1, [(0, "#a23a26"), (0.5, "#6e1f14"), (1, "#3a0e08")])
    body = SOLID_BODY
    tr = "translate(-1 4.2) scale(0.86)"
    svg.path(body, fill="#000000", opacity=0.35, transform="translate(0 5.7) scale(0.86)")
    svg.path(body, fill=wine, stroke="#1f0704", stroke_width=1.3, transform=tr)
    svg.path("M47 26C44 21 37 20 31 21C25 22 21 26 21 31C21 36 26 39 33 38.5"
             "C40 38 44 40 47 39.5C50 39 50 35 48.5 33Z", fill="#2a1a12", stroke="#c9b79a",
             stroke_width=0.6)
    svg.rect(30, 25.5, 4, 9, rx=1.2, fill="#101010")
    svg.rect(14, 25, 3.2, 10, rx=0.8, fill="#c9ccd2", stroke="#7e838b", stroke_width=0.4)
    _neck(svg, 50, 103, 3.4, "#2f1c10", 12, "#efe6d0")
    svg.path("M102 26.6H112C116 26.6 118.5 25 119 27.5C119.5 30 118 33.4 113 33.4H102Z",
             fill="#2f1c10", stroke="#150a04", stroke_width=0.6)
    _pegs(svg, (105, 109, 113, 117), 24.0, 1.7)
    _strings(svg, 16, 103, 4, 2.1)


def rock(svg):
    gloss = svg.linear("gloss", 0, 0, 0, 1,
                       [(0, "#3d414a"), (0.3, "#15161a"), (0.7, "#050506"), (1, "#1c1d22")])
    body = ("M72 26.5L14 5.5Q8.5 3.5 6.8 8Q5.8 11 9.5 13.5L44 30L9.5 46.5Q5.8 49 6.8 52"
            "Q8.5 56.5 14 54.5L72 33.5Z")
    svg.path(body, fill="#000000", opacity=0.35, transform="translate(1 1.5)")
    svg.path(body, fill=gloss, stroke="#d6dae2", stroke_width=1.1)
    svg.path("M14 9L60 26", fill="none", stroke="#ffffff", stroke_width=0.8, stroke_opacity=0.45)
    chrome = svg.linear("chrome", 0, 0, 1, 0,
                        [(0, "#8d939c"), (0.4, "#f4f6f8"), (0.6, "#c3c8cf"), (1, "#6c727b")])
    for x in (46, 58):
        svg.rect(x - 3, 25, 6, 10, rx=1.2, fill=chrome, stroke="#50555c", stroke_width=0.4)
    svg.rect(36, 26, 3, 8, rx=0.6, fill=chrome)
    _neck(svg, 66, 102, 3.0, "#1d1410", 14, "#e8e8e8")
    svg.path("M101 26.8L118.5 21.5L116 30L118.5 38.5L101 33.2Z", fill="#0d0d0f",
             stroke="#d6dae2", stroke_width=0.7)
    _pegs(svg, (105.5, 110, 114.5), 24.0, 1.3)
    _pegs(svg, (105.5, 110, 114.5), 36.0, 1.3)
    _strings(svg, 37.5, 102, 6, 2.0)


DRAWINGS = {"acoustic": acoustic, "bass": bass, "electro": electro, "rock": rock}


def build():
    lettering = Lettering()
    out = {}
    for key, (en, ru) in LABELS.items():
        for lang, label in (("en", en), ("ru", ru)):
            name = f"instruments/{key}-{lang}"
            svg = Svg(120, 80, f"{name}: instrument button face, a small {key} guitar over the "
                               f"label {label}")
            DRAWINGS[key](svg)
            size = lettering.fit_size(label, 110, 14, spacing=0.4)
            svg.path(lettering.path(label, 60, 72, size, anchor="middle", spacing=0.4),
                     fill=IVORY)
            out[name] = svg
    return out
