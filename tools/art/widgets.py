"""Strings, buttons, plates, icons and panels.

Pictures drawn as nine-slices keep everything that must not stretch inside
their borders; what crosses the stretched middle is uniform along the
stretched axis (vertical gradients, full-width straight lines)."""

import math
import random

from svgkit import AMBER, IVORY, STAGE, Svg, polygon_d, rounded_rect_d
from glyphs import num


# --- strings ------------------------------------------------------------------
def _wound_string(name, top, height, body_stops, wind_step, wind_colour, wind_width, highlight):
    svg = Svg(1040, 24, f"{name}: a wound string centred on a transparent 1040 x 24 strip, "
                        "stretched horizontally")
    mid = top + height / 2
    shadow = svg.linear("shadow", 0, 0, 0, 1, [(0, "#000000", 0.45), (1, "#000000", 0)])
    svg.rect(0, top + height * 0.6, 1040, height * 0.75 + 1.5, fill=shadow)
    body = svg.linear("body", 0, 0, 0, 1, body_stops)
    svg.rect(0, top, 1040, height, fill=body)
    # the specular line along the upper third, broken up by the windings drawn over it
    svg.rect(0, top + height * 0.22, 1040, max(0.9, height * 0.14), fill=highlight[0],
             opacity=highlight[1])
    slant = height * 0.32
    parts = []
    x = -slant
    while x < 1040:
        parts.append(f"M{num(x)} {num(top)}L{num(x + slant)} {num(top + height)}")
        x += wind_step
    svg.path("".join(parts), fill="none", stroke=wind_colour, stroke_width=wind_width,
             stroke_opacity=0.6)
    # a faint light edge between the windings' shadow sides
    parts = []
    x = -slant + wind_step * 0.45
    while x < 1040:
        parts.append(f"M{num(x)} {num(top + height * 0.12)}L{num(x + slant * 0.55)} "
                     f"{num(mid)}")
        x += wind_step
    svg.path("".join(parts), fill="none", stroke="#fff4d8", stroke_width=wind_width * 0.6,
             stroke_opacity=0.35)
    return svg


def strings():
    out = {}
    out["strings/wound"] = _wound_string(
        "strings/wound", 8, 8,
        [(0, "#4a2c0c"), (0.18, "#a8732f"), (0.36, "#f2cf86"), (0.55, "#c48d42"),
         (0.8, "#7a4f1c"), (1, "#3a2208")],
        2.3, "#2e1905", 0.75, ("#fff1c4", 0.7))
    out["strings/bass"] = _wound_string(
        "strings/bass", 6.5, 11,
        [(0, "#3a2710"), (0.16, "#8f6a36"), (0.34, "#e2c48c"), (0.52, "#b8925a"),
         (0.8, "#6a4d26"), (1, "#2a1b0a")],
        3.0, "#241606", 1.0, ("#fff3d2", 0.65))

    svg = Svg(1040, 24, "strings/plain: a thin steel string centred on a transparent 1040 x 24 "
                        "strip, stretched horizontally")
    shadow = svg.linear("shadow", 0, 0, 0, 1, [(0, "#000000", 0.45), (1, "#000000", 0)])
    svg.rect(0, 12.5, 1040, 4.5, fill=shadow)
    steel = svg.linear("steel", 0, 0, 0, 1,
                       [(0, "#3c4148"), (0.3, "#c9ced6"), (0.45, "#ffffff"), (0.65, "#9aa1aa"),
                        (1, "#3a3e45")])
    svg.rect(0, 10.5, 1040, 3, fill=steel)
    out["strings/plain"] = svg
    return out


# --- chord buttons ----------------------------------------------------------------
def _grain_lines(svg, x0, x1, y0, y1, step, colour, opacity, seed=1):
    """Full-width straight grain lines at uneven spacing, dark ones and a few
    light ones (safe in a nine-slice's middle)."""
    rng = random.Random(seed)
    dark, light = [], []
    y = y0 + rng.uniform(0, step)
    while y <= y1:
        (light if rng.random() < 0.3 else dark).append(f"M{num(x0)} {num(y)}H{num(x1)}")
        y += step * rng.uniform(0.5, 1.9)
    svg.path("".join(dark), fill="none", stroke=colour, stroke_width=0.7,
             stroke_opacity=opacity)
    if light:
        svg.path("".join(light), fill="none", stroke="#c08a5a", stroke_width=0.6,
                 stroke_opacity=opacity * 0.45)


def chord_buttons():
    out = {}
    svg = Svg(100, 64, "ui/chord-unselected: chord button, not chosen: dark wood with an ivory "
                       "rim; nine-slice border 20")
    svg.rect(0, 0, 100, 64, rx=14, fill=IVORY, opacity=0.85)
    wood = svg.linear("wood", 0, 0, 0, 1,
                      [(0, "#54392a"), (0.45, "#3a271a"), (1, "#251810")])
    svg.rect(2.5, 2.5, 95, 59, rx=11.5, fill=wood)
    _grain_lines(svg, 2.5, 97.5, 16, 48, 5, "#150c06", 0.4, seed=2)
    shine = svg.linear("shine", 0, 0, 0, 1, [(0, "#ffffff", 0.16), (1, "#ffffff", 0)])
    svg.rect(4, 4, 92, 22, rx=10, fill=shine)
    out["ui/chord-unselected"] = svg

    svg = Svg(100, 64, "ui/chord-selected: chord button, chosen: lit amber; nine-slice "
                       "border 20")
    rim = svg.linear("rim", 0, 0, 0, 1, [(0, "#fff1c8"), (1, "#ffc24a")])
    svg.rect(0, 0, 100, 64, rx=14, fill=rim)
    lit = svg.linear("lit", 0, 0, 0, 1,
                     [(0, "#ffd36a"), (0.5, AMBER), (1, "#e48c00")])
    svg.rect(2.5, 2.5, 95, 59, rx=11.5, fill=lit)
    glow = svg.linear("glow", 0, 0, 0, 1, [(0, "#ffffff", 0.55), (1, "#ffffff", 0)])
    svg.rect(4, 4, 92, 24, rx=10, fill=glow)
    edge = svg.linear("edge", 0, 0, 0, 1, [(0, "#a85e00", 0), (1, "#a85e00", 0.55)])
    svg.rect(2.5, 44, 95, 17.5, rx=11.5, fill=edge)
    out["ui/chord-selected"] = svg
    return out


# --- buttons and panels -----------------------------------------------------------
def ring_d(x, y, w, h, r, t):
    """A rounded frame `t` wide (even-odd fill)."""
    return rounded_rect_d(x, y, w, h, r) + rounded_rect_d(x + t, y + t, w - 2 * t, h - 2 * t,
                                                          max(0.0, r - t))


def _amber_button(svg):
    """The amber 200 x 80 button face, with its shadow, shine and rim."""
    svg.rect(0, 2, 200, 78, rx=20, fill="#9a5a00")
    body = svg.linear("body", 0, 0, 0, 1, [(0, "#ffd060"), (0.55, AMBER), (1, "#f29a00")])
    svg.rect(0, 0, 200, 76, rx=20, fill=body)
    shine = svg.linear("shine", 0, 0, 0, 1, [(0, "#ffffff", 0.5), (0.7, "#ffffff", 0)])
    svg.rect(5, 3, 190, 40, rx=16, fill=shine)
    svg.path(ring_d(0, 0, 200, 76, 20, 1.5), fill="#fff0c0", fill_rule="evenodd", opacity=0.6)


def panels():
    out = {}

    svg = Svg(200, 80, "ui/button: the main amber button; its label is drawn on top; "
                       "nine-slice border 24")
    _amber_button(svg)
    out["ui/button"] = svg

    svg = Svg(200, 80, "ui/button-dark: the secondary dark button with an amber rim; its label "
                       "is drawn on top; nine-slice border 24")
    svg.rect(0, 2, 200, 78, rx=20, fill="#000000", opacity=0.35)
    body = svg.linear("body", 0, 0, 0, 1, [(0, "#2f3340"), (1, "#151821")])
    svg.rect(0, 0, 200, 76, rx=20, fill=body)
    shine = svg.linear("shine", 0, 0, 0, 1, [(0, "#ffffff", 0.12), (0.7, "#ffffff", 0)])
    svg.rect(5, 4, 190, 40, rx=16, fill=shine)
    svg.path(ring_d(0, 0, 200, 76, 20, 3), fill=AMBER, fill_rule="evenodd")
    out["ui/button-dark"] = svg

    svg = Svg(200, 80, "ui/icon-apply: amber go button with a right arrow at its right end "
                       "(a label sits on the rest); nine-slice border 24")
    _amber_button(svg)
    # the arrow stays within the right border (x 176-200)
    svg.path("M178 38H192M186 30.5L193.5 38L186 45.5", fill="none", stroke=STAGE,
             stroke_width=4, stroke_linecap="round", stroke_linejoin="round")
    out["ui/icon-apply"] = svg

    svg = Svg(120, 80, "ui/instrument-case: the rounded dark plate behind an instrument face; "
                       "nine-slice border 16")
    body = svg.linear("body", 0, 0, 0, 1, [(0, "#2c303d"), (1, "#14161e")])
    svg.rect(0, 0, 120, 80, rx=12, fill=body)
    shade = svg.linear("shade", 0, 0, 0, 1, [(0, "#000000", 0.35), (1, "#000000", 0)])
    svg.rect(2, 2, 116, 14, rx=10, fill=shade)
    svg.path(ring_d(0, 0, 120, 80, 12, 1.5), fill=IVORY, fill_rule="evenodd", opacity=0.35)
    out["ui/instrument-case"] = svg

    svg = Svg(140, 100, "ui/backlight: amber glow behind the chosen instrument")
    glow = svg.radial("glow", 0.5, 0.5, 0.5,
                      [(0, "#ffd070", 0.95), (0.35, AMBER, 0.7), (0.7, AMBER, 0.22),
                       (1, AMBER, 0)])
    svg.ellipse(70, 50, 70, 50, fill=glow)
    out["ui/backlight"] = svg

    svg = Svg(300, 120, "ui/mode-slide: the amber bar that slides in under a chosen mode card; "
                        "nine-slice border 24")
    body = svg.linear("body", 0, 0, 0, 1, [(0, "#ffc94a"), (0.6, AMBER), (1, "#e08800")])
    svg.rect(0, 0, 300, 120, rx=18, fill=body)
    shine = svg.linear("shine", 0, 0, 0, 1, [(0, "#ffffff", 0.4), (0.5, "#ffffff", 0)])
    svg.rect(4, 3, 292, 60, rx=15, fill=shine)
    svg.path(ring_d(0, 0, 300, 120, 18, 1.5), fill="#fff0c0", fill_rule="evenodd", opacity=0.7)
    out["ui/mode-slide"] = svg

    svg = Svg(400, 300, "ui/popup: popup panel, dark translucent wood with an amber rim; "
                        "nine-slice border 40")
    wood = svg.linear("wood", 0, 0, 0, 1,
                      [(0, "#3e2b1d"), (0.5, "#2e2016"), (1, "#20160f")])
    svg.rect(3, 3, 394, 294, rx=29, fill=wood, opacity=0.93)
    _grain_lines(svg, 3, 397, 36, 264, 9, "#0c0703", 0.35, seed=4)
    shine = svg.linear("shine", 0, 0, 0, 1, [(0, "#ffffff", 0.1), (1, "#ffffff", 0)])
    svg.rect(6, 6, 388, 34, rx=26, fill=shine)
    svg.path(ring_d(0, 0, 400, 300, 32, 3), fill=AMBER, fill_rule="evenodd")
    svg.path(ring_d(3, 3, 394, 294, 29, 1), fill="#000000", fill_rule="evenodd", opacity=0.5)
    out["ui/popup"] = svg

    svg = Svg(400, 300, "ui/popup-light: popup panel, warm ivory paper with an amber rim; "
                        "nine-slice border 40")
    paper = svg.linear("paper", 0, 0, 0, 1,
                       [(0, "#fffaf0"), (0.5, IVORY), (1, "#e9dcc0")])
    svg.rect(3, 3, 394, 294, rx=29, fill=paper)
    svg.path(ring_d(0, 0, 400, 300, 32, 3), fill=AMBER, fill_rule="evenodd")
    svg.path(ring_d(3, 3, 394, 294, 29, 1), fill="#6b5d44", fill_rule="evenodd", opacity=0.5)
    out["ui/popup-light"] = svg

    svg = Svg(300, 64, "ui/toast: dark translucent pill for short messages; nine-slice "
                       "border 28")
    svg.rect(0, 0, 300, 64, rx=26, fill=STAGE, opacity=0.86)
    svg.path(ring_d(0, 0, 300, 64, 26, 1.5), fill=IVORY, fill_rule="evenodd", opacity=0.35)
    out["ui/toast"] = svg

    svg = Svg(300, 24, "ui/slider-track: slider groove; nine-slice border 12")
    groove = svg.linear("groove", 0, 0, 0, 1, [(0, "#04050a"), (0.5, "#10131c"), (1, "#262a36")])
    svg.rect(0, 3, 300, 18, rx=9, fill=groove)
    svg.path(ring_d(0, 3, 300, 18, 9, 1.2), fill=IVORY, fill_rule="evenodd", opacity=0.3)
    out["ui/slider-track"] = svg

    svg = Svg(300, 24, "ui/slider-fill: the amber fill of the slider groove; nine-slice "
                       "border 12")
    fill = svg.linear("fill", 0, 0, 0, 1, [(0, "#ffd36a"), (0.5, AMBER), (1, "#d98400")])
    svg.rect(0, 3, 300, 18, rx=9, fill=fill)
    shine = svg.linear("shine", 0, 0, 0, 1, [(0, "#ffffff", 0.5), (1, "#ffffff", 0)])
    svg.rect(3, 4.5, 294, 7, rx=3.5, fill=shine)
    out["ui/slider-fill"] = svg

    svg = Svg(48, 48, "ui/slider-knob: the round knob of a slider")
    svg.circle(24, 25.5, 21, fill="#000000", opacity=0.4)
    cap = svg.radial("cap", 0.38, 0.3, 0.75, [(0, "#fffdf6"), (0.6, IVORY), (1, "#b9ab8c")])
    svg.circle(24, 24, 20, fill=cap)
    svg.circle(24, 24, 13, fill="none", stroke=AMBER, stroke_width=3.5)
    dimple = svg.radial("dimple", 0.5, 0.5, 0.5, [(0, "#d7c9a8"), (1, "#efe4cb")])
    svg.circle(24, 24, 9, fill=dimple)
    svg.circle(24, 24, 20, fill="none", stroke="#6b5d44", stroke_width=1, stroke_opacity=0.6)
    out["ui/slider-knob"] = svg

    svg = Svg(1280, 60, "ui/banner: background strip of the local ad banner")
    body = svg.linear("body", 0, 0, 0, 1, [(0, "#353c4c"), (1, "#1e232e")])
    svg.rect(0, 0, 1280, 60, fill=body)
    svg.rect(0, 0, 1280, 2, fill="#8d96a8", opacity=0.7)
    svg.rect(0, 58, 1280, 2, fill="#0b0d12", opacity=0.9)
    svg.path(ring_d(4, 5, 1272, 50, 6, 1), fill="#c4cad6", fill_rule="evenodd", opacity=0.18)
    out["ui/banner"] = svg
    return out


# --- round icons ------------------------------------------------------------------
def _plate(svg):
    svg.circle(32, 33.5, 30, fill="#000000", opacity=0.4)
    plate = svg.radial("plate", 0.4, 0.3, 0.8, [(0, "#3a3f4e"), (0.7, "#1f2330"), (1, "#151821")])
    svg.circle(32, 32, 29, fill=plate)
    svg.circle(32, 32, 28.2, fill="none", stroke=IVORY, stroke_width=1.6, stroke_opacity=0.55)
    shine = svg.linear("shine", 0, 0, 0, 1, [(0, "#ffffff", 0.18), (1, "#ffffff", 0)])
    svg.ellipse(32, 17, 20, 11, fill=shine)


def _glyph_stroke(svg, d, width=4.5):
    svg.path(d, fill="none", stroke=IVORY, stroke_width=width, stroke_linecap="round",
             stroke_linejoin="round")


def _lock_glyph(svg):
    _glyph_stroke(svg, "M25 30V25.5A7 7 0 0 1 39 25.5V30", 4.2)
    svg.rect(20, 29, 24, 18, rx=3.5, fill=IVORY)
    svg.circle(32, 36.5, 3, fill="#1f2330")


def icons():
    out = {}

    def icon(name, what):
        svg = Svg(64, 64, f"{name}: {what}, an ivory glyph on a round dark plate")
        _plate(svg)
        out[name] = svg
        return svg

    svg = icon("ui/icon-back", "back arrow")
    _glyph_stroke(svg, "M44 32H21M30 22L20 32L30 42", 5)

    svg = icon("ui/icon-play", "play")
    svg.path("M25.5 19.5Q24 19 24 21V43Q24 45 25.5 44.5L45 33.6Q47 32 45 30.4Z", fill=IVORY,
             stroke=IVORY, stroke_width=1.5, stroke_linejoin="round")

    svg = icon("ui/icon-pause", "pause")
    svg.rect(21, 19, 8, 26, rx=2, fill=IVORY)
    svg.rect(35, 19, 8, 26, rx=2, fill=IVORY)

    svg = icon("ui/icon-reset", "reset (a turning arrow)")
    cx, cy, r = 32, 33, 12
    a0, a1 = math.radians(-40), math.radians(245)
    sx, sy = cx + r * math.cos(a0), cy + r * math.sin(a0)
    ex, ey = cx + r * math.cos(a1), cy + r * math.sin(a1)
    _glyph_stroke(svg, f"M{num(sx)} {num(sy)}A{r} {r} 0 1 1 {num(ex)} {num(ey)}", 4.5)
    # the head at the arc's end, along its clockwise tangent
    tx, ty = -math.sin(a1), math.cos(a1)
    nx, ny = math.cos(a1), math.sin(a1)
    tip = (ex + tx * 8, ey + ty * 8)
    left = (ex - tx * 1 + nx * 7, ey - ty * 1 + ny * 7)
    right = (ex - tx * 1 - nx * 7, ey - ty * 1 - ny * 7)
    svg.path(polygon_d([tip, left, right]), fill=IVORY, stroke=IVORY, stroke_width=1.5,
             stroke_linejoin="round")

    svg = icon("ui/icon-tracklist", "track list")
    for y in (22, 32, 42):
        svg.circle(20.5, y, 3, fill=AMBER if y == 22 else IVORY)
        _glyph_stroke(svg, f"M28 {y}H45", 4)

    svg = icon("ui/icon-close", "close")
    _glyph_stroke(svg, "M23 23L41 41M41 23L23 41", 5)

    svg = icon("ui/icon-lock", "lock")
    _lock_glyph(svg)
    svg.rect(30.8, 37, 2.4, 6, rx=1.2, fill="#1f2330")

    svg = icon("ui/icon-fx", "effects (three slider knobs)")
    for x, knob in ((21, 38), (32, 25), (43, 33)):
        _glyph_stroke(svg, f"M{x} 17V47", 2.4)
        svg.circle(x, knob, 5, fill=IVORY)
        svg.rect(x - 3, knob - 0.8, 6, 1.6, fill="#1f2330")

    # Recording: the record button at rest and lit (it blinks between the
    # two while recording), and the share button.
    svg = icon("ui/icon-record", "record (a dull red dot in an ivory ring)")
    svg.circle(32, 32, 15, fill="none", stroke=IVORY, stroke_width=3)
    svg.circle(32, 32, 10, fill="#b3362d")

    svg = icon("ui/icon-record-on", "recording (the red dot lit, with its glow)")
    glow = svg.radial("glow", 0.5, 0.5, 0.5, [(0.5, "#ff3b2f", 0.7), (1, "#ff3b2f", 0)])
    svg.circle(32, 32, 19, fill=glow)
    svg.circle(32, 32, 15, fill="none", stroke=IVORY, stroke_width=3)
    svg.circle(32, 32, 11, fill="#ff3b2f")
    svg.circle(28.5, 28.5, 3.5, fill="#ffffff", opacity=0.45)

    svg = icon("ui/icon-share", "share (three joined dots)")
    _glyph_stroke(svg, "M40 21L24 32L40 43", 3.5)
    for x, y in ((41, 20.5), (23, 32), (41, 43.5)):
        svg.circle(x, y, 5.5, fill=IVORY)

    # The track list's row states: a locked track, the selected one (lit
    # amber, a play mark) and the others (a note).
    svg = icon("ui/track-locked", "a locked track (lock)")
    _lock_glyph(svg)

    svg = icon("ui/track-selected", "the selected track (an amber ring and play mark)")
    svg.circle(32, 32, 24, fill="none", stroke=AMBER, stroke_width=3.5)
    svg.path("M27 21.5Q26 21 26 22.5V41.5Q26 43 27 42.5L43 33.2Q44.5 32 43 30.8Z", fill=AMBER,
             stroke=AMBER, stroke_width=1.5, stroke_linejoin="round")

    svg = icon("ui/track-idle", "a track to choose (a note)")
    _glyph_stroke(svg, "M36 40V19L44 22", 3.5)
    svg.ellipse(31, 40.5, 6.5, 5, fill=IVORY)
    return out


# --- mode cards -------------------------------------------------------------------
def _card(svg, name):
    svg.rect(0, 2, 300, 118, rx=18, fill="#000000", opacity=0.35)
    body = svg.linear("body", 0, 0, 0, 1, [(0, "#30281f"), (0.5, "#241d16"), (1, "#191410")])
    svg.rect(0, 0, 300, 116, rx=18, fill=body)
    _grain_lines(svg, 0, 300, 22, 96, 7, "#0a0603", 0.3, seed=len(name))
    shine = svg.linear("shine", 0, 0, 0, 1, [(0, "#ffffff", 0.12), (1, "#ffffff", 0)])
    svg.rect(4, 3, 292, 40, rx=15, fill=shine)
    svg.path(ring_d(0, 0, 300, 116, 18, 1.6), fill=IVORY, fill_rule="evenodd", opacity=0.45)
    glow = svg.radial("glow", 0.5, 0.5, 0.5, [(0, AMBER, 0.28), (0.7, AMBER, 0.08), (1, AMBER, 0)])
    svg.circle(56, 58, 46, fill=glow)
    svg.circle(56, 58, 40, fill="#120e0a", opacity=0.55)
    svg.circle(56, 58, 40, fill="none", stroke=AMBER, stroke_width=1.5, stroke_opacity=0.7)
    svg.line(104, 16, 104, 100, stroke=IVORY, stroke_width=1, stroke_opacity=0.2)


def mode_cards():
    out = {}
    svg = Svg(300, 120, "ui/mode-chords: mode card for chords, a chord diagram on the left "
                        "(its title is drawn on top)")
    _card(svg, "chords")
    xs = [38 + 7.2 * i for i in range(6)]
    svg.rect(xs[0], 37, xs[-1] - xs[0], 3.5, fill=IVORY)
    for k in range(1, 5):
        svg.line(xs[0], 40 + 10 * k, xs[-1], 40 + 10 * k, stroke=IVORY, stroke_width=1.4,
                 stroke_opacity=0.8)
    for x in xs:
        svg.line(x, 40, x, 80, stroke=IVORY, stroke_width=1.4)
    for string, fret in ((1, 2), (2, 2), (3, 1)):
        svg.circle(xs[string], 35 + 10 * fret, 3.6, fill=AMBER)
    out["ui/mode-chords"] = svg

    svg = Svg(300, 120, "ui/mode-melody: mode card for melody, a line of notes on the left "
                        "(its title is drawn on top)")
    _card(svg, "melody")
    for y in (46, 54, 62, 70, 78):
        svg.line(24, y, 88, y, stroke=IVORY, stroke_width=1, stroke_opacity=0.45)
    heads = [(38, 74), (60, 66)]
    for hx, hy in heads:
        svg.ellipse(hx, hy, 5.6, 4.2, fill=IVORY, transform=f"rotate(-22 {hx} {hy})")
    svg.line(43.2, 73, 43.2, 44, stroke=IVORY, stroke_width=2.2)
    svg.line(65.2, 65, 65.2, 36, stroke=IVORY, stroke_width=2.2)
    svg.path("M42.1 42L66.3 34V40L42.1 48Z", fill=IVORY)
    svg.ellipse(80, 58, 5.6, 4.2, fill=AMBER, transform="rotate(-22 80 58)")
    svg.line(85.2, 57, 85.2, 34, stroke=AMBER, stroke_width=2.2)
    out["ui/mode-melody"] = svg

    svg = Svg(300, 120, "ui/mode-song: mode card for a song, a note with a waveform on the "
                        "left (its title is drawn on top)")
    _card(svg, "song")
    svg.ellipse(34, 74, 7, 5.2, fill=IVORY, transform="rotate(-22 34 74)")
    svg.line(40.4, 72.5, 40.4, 38, stroke=IVORY, stroke_width=2.6)
    svg.path("M39.1 37C44 42 52 44 50 56C49 49 45 47 39.1 46Z", fill=IVORY)
    bars = [8, 16, 26, 18, 30, 14, 22, 10]
    for i, h in enumerate(bars):
        x = 56 + i * 4.6
        svg.rect(x, 58 - h / 2, 2.8, h, rx=1.4, fill=AMBER)
    out["ui/mode-song"] = svg
    return out


# --- note dots --------------------------------------------------------------------
def dots():
    """The play-along track's note marker, before and after its note is
    reached: a round ivory bead with a dark rim that reads over every
    background and string, and the same bead lit amber with a soft glow."""
    out = {}

    svg = Svg(40, 40, "ui/dot: a note on the track, not reached yet: an ivory bead")
    svg.circle(20, 21.5, 17, fill="#000000", opacity=0.45)
    bead = svg.radial("bead", 0.38, 0.3, 0.75, [(0, "#fffdf6"), (0.55, IVORY), (1, "#a8987a")])
    svg.circle(20, 20, 16, fill=bead)
    svg.circle(20, 20, 16, fill="none", stroke=STAGE, stroke_width=2, stroke_opacity=0.8)
    svg.circle(20, 20, 6, fill=AMBER, opacity=0.85)
    shine = svg.linear("shine", 0, 0, 0, 1, [(0, "#ffffff", 0.7), (1, "#ffffff", 0)])
    svg.ellipse(20, 12, 9, 5, fill=shine)
    out["ui/dot"] = svg

    svg = Svg(40, 40, "ui/dot-played: a note on the track once reached: the bead lit amber")
    glow = svg.radial("glow", 0.5, 0.5, 0.5, [(0, "#ffd070", 0.9), (0.6, AMBER, 0.45),
                                              (1, AMBER, 0)])
    svg.circle(20, 20, 20, fill=glow)
    bead = svg.radial("bead", 0.38, 0.3, 0.75, [(0, "#fff1c8"), (0.5, AMBER), (1, "#c06a00")])
    svg.circle(20, 20, 15, fill=bead)
    svg.circle(20, 20, 15, fill="none", stroke="#fff0c0", stroke_width=1.5, stroke_opacity=0.8)
    shine = svg.linear("shine", 0, 0, 0, 1, [(0, "#ffffff", 0.6), (1, "#ffffff", 0)])
    svg.ellipse(20, 12, 8, 4.5, fill=shine)
    out["ui/dot-played"] = svg

    svg = Svg(32, 32, "ui/progress-circle: one of the conversion's pulsing circles, amber with "
              "a light core")
    core = svg.radial("core", 0.4, 0.35, 0.7, [(0, "#ffe1a0"), (0.6, AMBER), (1, "#c98500")])
    svg.circle(16, 16, 15, fill=core)
    out["ui/progress-circle"] = svg
    return out


def build():
    out = {}
    for part in (strings, chord_buttons, panels, icons, mode_cards, dots):
        out.update(part())
    return out
