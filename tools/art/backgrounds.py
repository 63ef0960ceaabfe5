"""The play screen's backgrounds, 1280 x 720, one per instrument and a
festive one of each.

Where things lie on the screen: the top bar y 0-96, the strings over x
0-1040 and y 110-640, the chord panel over x 1050-1270, the banner strip
y 660-720. The pictures keep detail calm under the strings and shade the
bar and the panel so that buttons and ivory text read over them."""

import math
import random

from glyphs import num, precision
from svgkit import STAGE, Svg, polygon_d, rounded_rect_d, star_points

W, H = 1280, 720
MID_Y = 375  # middle of the strings


# --- shared pieces ---------------------------------------------------------------
def wavy(rng, x0, x1, y, amp, pieces=4):
    """A gently wavy line from x0 to x1 around y, as path data."""
    step = (x1 - x0) / pieces
    d = f"M{num(x0)} {num(y)}"
    cy = y
    for i in range(pieces):
        ny = y + rng.uniform(-amp, amp)
        xa = x0 + step * i
        d += (f"C{num(xa + step / 3)} {num(cy + rng.uniform(-amp, amp))} "
              f"{num(xa + 2 * step / 3)} {num(ny + rng.uniform(-amp, amp))} "
              f"{num(xa + step)} {num(ny)}")
        cy = ny
    return d


def grain(svg, rng, y0, y1, count, x0=-10, x1=W + 10, amp=3.0, dark="#3b2410",
          light="#fff0d0", scale=1.0, strength=1.0):
    """Long grain lines of three weights and some light streaks."""
    fine, medium, wide, bright = [], [], [], []
    for _ in range(count):
        y = rng.uniform(y0, y1)
        r = rng.random()
        target = fine if r < 0.55 else medium if r < 0.82 else wide if r < 0.92 else bright
        target.append(wavy(rng, x0, x1, y, amp, pieces=rng.choice((3, 4, 5))))
    svg.path("".join(fine), fill="none", stroke=dark, stroke_width=0.9 * scale,
             stroke_opacity=round(0.28 * strength, 3))
    svg.path("".join(medium), fill="none", stroke=dark, stroke_width=1.8 * scale,
             stroke_opacity=round(0.18 * strength, 3))
    svg.path("".join(wide), fill="none", stroke=dark, stroke_width=6 * scale,
             stroke_opacity=round(0.07 * strength, 3))
    svg.path("".join(bright), fill="none", stroke=light, stroke_width=2.2 * scale,
             stroke_opacity=round(0.12 * strength, 3))


def pores(svg, rng, y0, y1, count, colour="#0a0503", opacity=0.45):
    """Short dark dashes of an open-pored wood."""
    d = []
    for _ in range(count):
        x = rng.uniform(0, W)
        y = rng.uniform(y0, y1)
        d.append(f"M{num(x)} {num(y)}h{num(rng.uniform(4, 16))}")
    svg.path("".join(d), fill="none", stroke=colour, stroke_width=1.3, stroke_opacity=opacity,
             stroke_linecap="round")


def chrome_gradient(svg, gid, horizontal=True, dim=False):
    """Polished metal across the part; `dim` for large parts that lie under
    the strings (they must stay darker than the steel strings)."""
    x2, y2 = (1, 0) if horizontal else (0, 1)
    if dim:
        stops = [(0, "#2e3238"), (0.12, "#8c929a"), (0.3, "#5c6169"), (0.5, "#a9afb7"),
                 (0.62, "#50555d"), (0.85, "#7b8189"), (1, "#272a30")]
    else:
        stops = [(0, "#6d727a"), (0.12, "#e9ecef"), (0.3, "#aeb3ba"), (0.5, "#fbfcfd"),
                 (0.62, "#9aa0a8"), (0.85, "#d9dce0"), (1, "#5e636b")]
    return svg.linear(gid, 0, 0, x2, y2, stops)


def pearl_gradient(svg, gid="pearl"):
    return svg.radial(gid, 0.38, 0.32, 0.7, [(0, "#ffffff"), (0.4, "#efeaf4"),
                                             (0.7, "#d6e4e8"), (1, "#aaa2b8")])


def finish(svg):
    """Shades for the top bar, the chord panel and the bottom, and a soft
    vignette to the stage colour."""
    top = svg.linear("top-shade", 0, 0, 0, 112, [(0, STAGE, 0.72), (0.75, STAGE, 0.32),
                                                 (1, STAGE, 0)], user=True)
    svg.rect(0, 0, W, 112, fill=top)
    panel = svg.linear("panel-shade", 1030, 0, 1080, 0, [(0, STAGE, 0), (1, STAGE, 0.55)],
                       user=True)
    svg.rect(1030, 0, 250, H, fill=panel)
    bottom = svg.linear("bottom-shade", 0, 630, 0, 720, [(0, STAGE, 0), (1, STAGE, 0.6)],
                        user=True)
    svg.rect(0, 630, W, 90, fill=bottom)
    vignette = svg.radial("vignette", 560, MID_Y, 900,
                          [(0, STAGE, 0), (0.55, STAGE, 0), (1, STAGE, 0.6)], user=True)
    svg.rect(0, 0, W, H, fill=vignette)


# --- acoustic: spruce top with a rosette -------------------------------------------
HOLE_X, HOLE_R = 610, 150


def acoustic(svg, rng):
    top = svg.linear("spruce", 0, 0, 0, 1, [(0, "#d39a52"), (0.35, "#dcaa62"),
                                            (0.7, "#cc914b"), (1, "#b97c3b")])
    svg.rect(0, 0, W, H, fill=top)
    # broad, soft bands of the top's grain, then the fine lines
    for _ in range(9):
        y = rng.uniform(0, H)
        h = rng.uniform(20, 70)
        svg.rect(0, y, W, h, fill="#a8702f", opacity=round(rng.uniform(0.05, 0.1), 3))
    grain(svg, rng, -10, H + 10, 90, amp=2.5, dark="#7a4a1c")
    warm = svg.radial("warm", HOLE_X, MID_Y, 700, [(0, "#fff1c8", 0.15), (1, "#fff1c8", 0)],
                      user=True)
    svg.rect(0, 0, W, H, fill=warm)

    # rosette: rings and a ring of mosaic tiles
    cx, cy = HOLE_X, MID_Y
    for r, colour, width in ((206, "#2a170a", 2.5), (201, "#f3e6c8", 2), (197, "#2a170a", 2),
                             (166, "#2a170a", 2), (162, "#f3e6c8", 2), (158, "#2a170a", 3)):
        svg.circle(cx, cy, r, fill="none", stroke=colour, stroke_width=width)
    tiles = {"#5a3316": [], "#e8d3a8": [], "#9a6a34": []}
    colours = list(tiles)
    n = 96
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = 2 * math.pi * (i + 1) / n
        for ring, (r0, r1) in enumerate(((169, 181), (181, 194))):
            pts = [(cx + r0 * math.cos(a0), cy + r0 * math.sin(a0)),
                   (cx + r1 * math.cos(a0), cy + r1 * math.sin(a0)),
                   (cx + r1 * math.cos(a1), cy + r1 * math.sin(a1)),
                   (cx + r0 * math.cos(a1), cy + r0 * math.sin(a1))]
            tiles[colours[(i + ring) % 3]].append(polygon_d(pts))
    for colour, parts in tiles.items():
        svg.path("".join(parts), fill=colour)

    # the sound hole
    hole = svg.radial("hole", cx, cy + 40, HOLE_R + 40,
                      [(0, "#2a1a0e"), (0.6, "#120a05"), (1, "#050302")], user=True)
    svg.circle(cx, cy, HOLE_R, fill=hole)
    svg.circle(cx, cy, HOLE_R - 1.5, fill="none", stroke="#c99a5a", stroke_width=3,
               stroke_opacity=0.7)
    inner = svg.linear("hole-edge", 0, 0, 0, 1, [(0, "#000000", 0.6), (1, "#000000", 0)])
    svg.ellipse(cx, cy - HOLE_R * 0.55, HOLE_R * 0.8, HOLE_R * 0.4, fill=inner)

    # the end of the fingerboard, over the rosette's edge
    board = svg.linear("board", 0, 0, 0, 1, [(0, "#3e2414"), (0.5, "#2a170c"),
                                             (1, "#3a2112")])
    end = 420
    svg.path(rounded_rect_d(-40, 117, end + 46, 516, 10), fill="#000000", opacity=0.35)
    svg.path(rounded_rect_d(-40, 112, end + 40, 516, 8), fill=board)
    grain(svg, rng, 116, 624, 28, x0=-10, x1=end - 4, amp=2, dark="#0d0603", light="#a06a40")
    pearl = pearl_gradient(svg)
    frets = [30, 120, 204, 282, 354]
    fret = chrome_gradient(svg, "fret")
    for x in frets:
        svg.rect(x + 2, 112, 6, 516, fill="#000000", opacity=0.35)
        svg.rect(x - 3, 112, 6, 516, rx=2, fill=fret)
    for a, b in ((120, 204), (282, 354)):
        svg.circle((a + b) / 2, MID_Y, 11, fill=pearl)

    # the bridge with its saddle
    bridge = svg.linear("bridge", 0, 0, 1, 0, [(0, "#3a2112"), (0.5, "#2a170b"),
                                               (1, "#1d0f07")])
    svg.path(rounded_rect_d(934, 146, 84, 470, 24), fill="#000000", opacity=0.35)
    svg.path(rounded_rect_d(928, 140, 84, 470, 24), fill=bridge)
    bone = svg.linear("bone", 0, 0, 1, 0, [(0, "#d8cdb2"), (0.5, "#fbf6ea"), (1, "#cfc3a6")])
    svg.rect(950, 160, 9, 430, rx=4, fill=bone)


# --- electric: sunburst with pickups ------------------------------------------------
def single_coil(svg, x, angle, ids):
    cover = ids["cover"]
    svg.group(transform=f"rotate({angle} {x} {MID_Y})")
    svg.path(rounded_rect_d(x - 40, 140, 80, 470, 26), fill="#000000", opacity=0.35,
             transform="translate(6 8)")
    svg.path(rounded_rect_d(x - 40, 140, 80, 470, 26), fill="#f1e9d6")
    svg.path(rounded_rect_d(x - 35, 145, 70, 460, 22), fill=cover)
    svg.rect(x - 6, 170, 12, 410, rx=4, fill=ids["blade"])
    for y in (158, 592):
        svg.circle(x, y, 5, fill=ids["screw"])
    svg.end()


def electro(svg, rng):
    burst = svg.radial("burst", 560, MID_Y, 800,
                       [(0, "#d99a3e"), (0.26, "#c8741f"), (0.5, "#9a3810"), (0.72, "#521206"),
                        (1, "#170503")], user=True)
    svg.rect(0, 0, W, H, fill=burst)
    # the grain of the wood under the lacquer, faint
    grain(svg, rng, -10, H + 10, 70, amp=4, dark="#3a1005", light="#ffe0a0", strength=0.6)
    gloss = svg.linear("gloss", 0, 0, 1, 1, [(0, "#ffffff", 0), (0.42, "#ffffff", 0),
                                              (0.5, "#ffffff", 0.1), (0.58, "#ffffff", 0),
                                              (1, "#ffffff", 0)])
    svg.rect(0, 0, W, H, fill=gloss)
    ids = {
        "cover": svg.linear("cover", 0, 0, 1, 0, [(0, "#26272b"), (0.5, "#0d0d0f"),
                                                   (1, "#1c1d20")]),
        "blade": chrome_gradient(svg, "blade", dim=True),
        "screw": svg.radial("screw", 0.4, 0.35, 0.7, [(0, "#ffffff"), (1, "#7d838b")]),
    }
    single_coil(svg, 430, 0, ids)
    single_coil(svg, 590, 0, ids)
    single_coil(svg, 770, 8, ids)
    plate = chrome_gradient(svg, "plate", dim=True)
    svg.path(rounded_rect_d(886, 150, 96, 460, 10), fill="#000000", opacity=0.4,
             transform="translate(6 8)")
    svg.path(rounded_rect_d(886, 150, 96, 460, 10), fill=plate)
    svg.rect(900, 160, 8, 440, rx=3, fill="#4c5158", opacity=0.6)
    for i in range(6):
        svg.circle(962, 185 + 78 * i, 5, fill=ids["screw"], stroke="#50555c",
                   stroke_width=1)


# --- rock: black body with chrome ----------------------------------------------------
def humbucker(svg, x, ids):
    svg.path(rounded_rect_d(x - 64, 128, 128, 494, 18), fill="#000000", opacity=0.45,
             transform="translate(6 8)")
    svg.path(rounded_rect_d(x - 64, 128, 128, 494, 18), fill=ids["ring"])
    svg.path(rounded_rect_d(x - 64, 128, 128, 494, 18), fill="none", stroke="#5a5d64",
             stroke_width=1.5)
    for sx in (x - 50, x + 50):
        for sy in (142, 608):
            svg.circle(sx, sy, 5, fill=ids["screw"])
    svg.path(rounded_rect_d(x - 46, 156, 92, 438, 8), fill=ids["chrome"])
    svg.path(rounded_rect_d(x - 46, 156, 92, 438, 8), fill="none", stroke="#3d4047",
             stroke_width=1.5)


def rock(svg, rng):
    body = svg.linear("body", 0, 0, 1, 1, [(0, "#202227"), (0.45, "#0b0c0e"), (1, "#17181c")])
    svg.rect(0, 0, W, H, fill=body)
    # reflections in the lacquer: broad soft bands and a few sharp streaks
    band = svg.linear("band", 0, 0, 1, 0, [(0, "#ffffff", 0), (0.5, "#ffffff", 0.07),
                                           (1, "#ffffff", 0)])
    svg.path(polygon_d([(120, 0), (420, 0), (180, 720), (-120, 720)]), fill=band)
    band2 = svg.linear("band2", 0, 0, 1, 0, [(0, "#ffffff", 0), (0.5, "#ffffff", 0.045),
                                             (1, "#ffffff", 0)])
    svg.path(polygon_d([(1000, 0), (1160, 0), (980, 720), (820, 720)]), fill=band2)
    streaks = []
    for _ in range(7):
        x = rng.uniform(0, 1200)
        streaks.append(f"M{num(x)} 0L{num(x - 240)} 720")
    svg.path("".join(streaks), fill="none", stroke="#ffffff", stroke_width=1.2,
             stroke_opacity=0.05)
    ids = {
        "ring": svg.linear("ring", 0, 0, 0, 1, [(0, "#2b2c31"), (1, "#151619")]),
        "chrome": chrome_gradient(svg, "chrome", dim=True),
        "screw": svg.radial("screw", 0.4, 0.35, 0.7, [(0, "#ffffff"), (1, "#7d838b")]),
    }
    humbucker(svg, 500, ids)
    humbucker(svg, 740, ids)
    bar = chrome_gradient(svg, "bar", dim=True)
    # bridge and stop tailpiece
    svg.path(rounded_rect_d(866, 146, 30, 458, 8), fill="#000000", opacity=0.5,
             transform="translate(6 8)")
    svg.path(rounded_rect_d(866, 146, 30, 458, 8), fill=bar)
    for y in (136, 614):
        svg.circle(881, y, 12, fill=ids["screw"], stroke="#3d4047", stroke_width=1.5)
    svg.path(rounded_rect_d(952, 156, 40, 438, 20), fill="#000000", opacity=0.5,
             transform="translate(6 8)")
    svg.path(rounded_rect_d(952, 156, 40, 438, 20), fill=bar)
    for y in (150, 600):
        svg.circle(972, y, 15, fill=ids["screw"], stroke="#3d4047", stroke_width=1.5)
    # a chrome edge along the top of the body
    edge = chrome_gradient(svg, "edge", horizontal=False)
    svg.rect(0, 98, W, 5, fill=edge, opacity=0.8)
    svg.rect(0, 652, W, 5, fill=edge, opacity=0.8)


# --- bass: dark rosewood ------------------------------------------------------------
def bass(svg, rng):
    surround = svg.linear("surround", 0, 0, 0, 1, [(0, "#1d1310"), (0.5, "#120c0a"),
                                                   (1, "#1d1310")])
    svg.rect(0, 0, W, H, fill=surround)
    board = svg.linear("board", 0, 0, 0, 1, [(0, "#4a2a18"), (0.3, "#3a2114"), (0.7, "#2a170d"),
                                             (1, "#3a2114")])
    end = 1034
    svg.path(rounded_rect_d(-40, 100, end + 40, 552, 14), fill=board)
    for _ in range(7):
        y = rng.uniform(110, 620)
        svg.rect(0, y, end - 10, rng.uniform(16, 50), fill="#0d0604",
                 opacity=round(rng.uniform(0.08, 0.16), 3))
    grain(svg, rng, 104, 648, 110, x1=end - 6, amp=4, dark="#0b0503", light="#b07a4c")
    pores(svg, rng, 108, 644, 170)
    svg.rect(-10, 96, end + 6, 5, fill="#e9dcc0", opacity=0.85)
    svg.rect(-10, 650, end + 6, 5, fill="#e9dcc0", opacity=0.85)
    shade = svg.linear("end-shade", 0, 0, 1, 0, [(0, "#000000", 0), (1, "#000000", 0.5)])
    svg.rect(end - 40, 100, 40, 552, fill=shade)
    fret = chrome_gradient(svg, "fret")
    for x in (86, 388, 672, 940):
        svg.rect(x + 4, 101, 8, 549, fill="#000000", opacity=0.4)
        svg.rect(x - 4, 101, 8, 549, rx=2.5, fill=fret)
    pearl = pearl_gradient(svg)
    for a, b in ((86, 388), (672, 940)):
        svg.circle((a + b) / 2, MID_Y, 15, fill=pearl)


# --- the festive dress -------------------------------------------------------------
GREENS = ("#1f5a2e", "#2d7a3c", "#17432a")
BULBS = ("#ff4a3d", "#ffb000", "#5fe07a", "#54b6ff", "#fff3d0")


def twig(svg, rng, x, y, angle, length, parts):
    """A pine twig from (x, y) along `angle` degrees; needles go into `parts`
    (one list per shade of green); returns the tip."""
    a = math.radians(angle)
    dx, dy = math.cos(a), math.sin(a)
    bend = rng.uniform(-0.15, 0.15)
    tip = (x + dx * length, y + dy * length)
    ctrl = (x + dx * length / 2 - dy * length * bend, y + dy * length / 2 + dx * length * bend)
    svg.path(f"M{num(x)} {num(y)}Q{num(ctrl[0])} {num(ctrl[1])} {num(tip[0])} {num(tip[1])}",
             fill="none", stroke="#4a2e18", stroke_width=4, stroke_linecap="round")
    t = 0.0
    while t <= 1.0:
        # point and direction on the quadratic stem
        px = (1 - t) ** 2 * x + 2 * (1 - t) * t * ctrl[0] + t * t * tip[0]
        py = (1 - t) ** 2 * y + 2 * (1 - t) * t * ctrl[1] + t * t * tip[1]
        tx = 2 * (1 - t) * (ctrl[0] - x) + 2 * t * (tip[0] - ctrl[0])
        ty = 2 * (1 - t) * (ctrl[1] - y) + 2 * t * (tip[1] - ctrl[1])
        base = math.atan2(ty, tx)
        size = 30 * (1.0 - 0.45 * t) + rng.uniform(-4, 4)
        for side in (-1, 1):
            na = base + side * math.radians(rng.uniform(48, 68))
            ex, ey = px + math.cos(na) * size, py + math.sin(na) * size
            parts[rng.randrange(len(parts))].append(
                f"M{num(px)} {num(py)}L{num(ex)} {num(ey)}")
        t += 4.5 / length
    return tip


def bauble(svg, x, y, r, colour, gid):
    svg.line(x, y - r - 30, x, y - r, stroke="#d8c38f", stroke_width=1.2)
    shine = svg.radial(gid, 0.35, 0.3, 0.75, [(0, "#ffffff", 0.95), (0.18, colour),
                                              (1, "#2a0a08")])
    svg.circle(x + 2, y + 3, r, fill="#000000", opacity=0.35)
    svg.circle(x, y, r, fill=shine)
    svg.rect(x - r * 0.3, y - r - 4, r * 0.6, 6, rx=1.5, fill="#d9c27a")


def lights(svg, rng):
    hooks = [(-10, 96), (330, 98), (650, 96), (970, 98), (1290, 96)]
    wire = []
    bulbs = []
    for (x0, y0), (x1, y1) in zip(hooks, hooks[1:]):
        sag = 24
        cxm, cym = (x0 + x1) / 2, max(y0, y1) + 2 * sag
        wire.append(f"M{num(x0)} {num(y0)}Q{num(cxm)} {num(cym)} {num(x1)} {num(y1)}")
        for k in range(1, 5):
            t = k / 5
            bx = (1 - t) ** 2 * x0 + 2 * (1 - t) * t * cxm + t * t * x1
            by = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * cym + t * t * y1
            bulbs.append((bx, by))
    svg.path("".join(wire), fill="none", stroke="#163a22", stroke_width=2.5)
    glows = {}
    for i, colour in enumerate(BULBS):
        glows[colour] = svg.radial(f"glow{i}", 0.5, 0.5, 0.5,
                                   [(0, colour, 0.55), (0.4, colour, 0.2), (1, colour, 0)])
    lamps = {}
    for i, colour in enumerate(BULBS):
        lamps[colour] = svg.radial(f"lamp{i}", 0.4, 0.3, 0.8,
                                   [(0, "#ffffff"), (0.35, colour), (1, colour)])
    for i, (bx, by) in enumerate(bulbs):
        colour = BULBS[i % len(BULBS)]
        swing = rng.uniform(-14, 14)
        svg.circle(bx, by + 14, 26, fill=glows[colour])
        svg.group(transform=f"rotate({num(swing)} {num(bx)} {num(by)})")
        svg.rect(bx - 3, by - 1, 6, 6, rx=1, fill="#274a30")
        svg.ellipse(bx, by + 13, 5.5, 9, fill=lamps[colour])
        svg.end()


def snow(svg, rng, avoid_panel=True):
    flakes = []
    for _ in range(150):
        x = rng.uniform(0, 1040 if avoid_panel else W)
        y = rng.uniform(100, 650)
        r = rng.choice((1.2, 1.6, 2.0, 2.6, 3.2))
        flakes.append((x, y, r))
    by_size = {}
    for x, y, r in flakes:
        by_size.setdefault(r, []).append(f"M{num(x)} {num(y)}h0.2")
    for r, parts in by_size.items():
        svg.path("".join(parts), fill="none", stroke="#ffffff", stroke_width=2 * r,
                 stroke_linecap="round", stroke_opacity=round(0.2 + r * 0.12, 3))
    stars = []
    for _ in range(14):
        x = rng.uniform(20, 1020)
        y = rng.uniform(120, 620)
        r = rng.uniform(6, 11)
        for k in range(3):
            a = math.radians(30 + 60 * k + rng.uniform(-5, 5))
            stars.append(f"M{num(x - r * math.cos(a))} {num(y - r * math.sin(a))}"
                         f"L{num(x + r * math.cos(a))} {num(y + r * math.sin(a))}")
    svg.path("".join(stars), fill="none", stroke="#ffffff", stroke_width=1.4,
             stroke_opacity=0.4, stroke_linecap="round")
    # a drift along the bottom, just above the banner strip
    drift = "M0 720V652"
    x = 0
    while x < W:
        nx = min(W, x + rng.uniform(80, 160))
        drift += (f"C{num(x + (nx - x) / 3)} {num(rng.uniform(636, 648))} "
                  f"{num(x + 2 * (nx - x) / 3)} {num(rng.uniform(636, 648))} "
                  f"{num(nx)} {num(rng.uniform(646, 654))}")
        x = nx
    drift += "V720Z"
    fill = svg.linear("drift", 0, 0, 0, 1, [(0, "#ffffff"), (0.35, "#e6eef8"),
                                            (1, "#a9bfd8")])
    svg.path(drift, fill=fill, opacity=0.95)


def festive(svg, rng):
    parts = [[], [], []]
    tips = []
    # top left and top right corners, kept over the bar and clear of the strings
    for x, y, angle, length in ((-24, 18, 12, 250), (-18, -14, 38, 170), (60, -20, 70, 110),
                                (1304, 14, 170, 270), (1300, -16, 146, 170),
                                (1210, -24, 112, 110)):
        tips.append(twig(svg, rng, x, y, angle, length, parts))
    # snow resting on the twigs
    for colour, d in zip(GREENS, parts):
        svg.path("".join(d), fill="none", stroke=colour, stroke_width=2.6, stroke_linecap="round")
    dabs = []
    for tip in tips:
        for _ in range(5):
            dabs.append(f"M{num(tip[0] + rng.uniform(-24, 24))} "
                        f"{num(tip[1] + rng.uniform(-16, 6))}h0.2")
    svg.path("".join(dabs), fill="none", stroke="#ffffff", stroke_width=9,
             stroke_linecap="round", stroke_opacity=0.85)
    bauble(svg, 214, 74, 17, "#d42a22", "bauble-red")
    bauble(svg, 1078, 70, 17, "#e8a317", "bauble-gold")
    bauble(svg, 140, 58, 12, "#2f7fd4", "bauble-blue")
    lights(svg, rng)
    snow(svg, rng)
    # a little golden star over the right twigs
    svg.path(polygon_d(star_points(1190, 42, 14, 6)), fill="#ffd36a", stroke="#b87800",
             stroke_width=1.2)


BASES = {"acoustic": acoustic, "electro": electro, "rock": rock, "bass": bass}
LOOKS = {
    "acoustic": "a spruce top with its rosette, warm",
    "electro": "a sunburst body with three pickups",
    "rock": "a black body with chrome humbuckers and bridge",
    "bass": "a dark rosewood fingerboard",
}


def build():
    with precision(1):
        return _build()


def _build():
    out = {}
    for seed, (key, base) in enumerate(BASES.items()):
        for variant in ("casual", "xmas"):
            name = f"backgrounds/{key}-{variant}"
            what = LOOKS[key] + (", dressed for the holidays (pine twigs, lights, snow)"
                                 if variant == "xmas" else "")
            svg = Svg(W, H, f"{name}: the play screen's background, {what}")
            base(svg, random.Random(100 + seed))
            finish(svg)
            if variant == "xmas":
                festive(svg, random.Random(200 + seed))
            out[name] = svg
    return out
