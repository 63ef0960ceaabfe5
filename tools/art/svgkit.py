"""A small SVG writer limited to what SDL_image's rasteriser draws: paths and
basic shapes, linear and radial gradients, opacity and transforms (no text,
filters, masks, patterns, CSS classes or <use>)."""

import math

from glyphs import num

# The game's palette.
STAGE = "#10131c"
IVORY = "#f5ecd7"
AMBER = "#ffb000"


def stops_xml(stops):
    out = []
    for stop in stops:
        offset, color = stop[0], stop[1]
        opacity = stop[2] if len(stop) > 2 else 1.0
        extra = "" if opacity >= 1.0 else f' stop-opacity="{num(opacity)}"'
        out.append(f'<stop offset="{num(offset)}" stop-color="{color}"{extra}/>')
    return "".join(out)


def attrs(**kw):
    """XML attributes from keyword arguments (underscores become dashes);
    None values are left out, floats are written short."""
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        name = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = num(v)
        out.append(f'{name}="{v}"')
    return (" " + " ".join(out)) if out else ""


def _coord(user):
    """Gradient coordinates: picture units, or fractions of the shape's box
    written as percentages (the rasteriser reads a bare number as units
    even in bounding-box mode)."""
    if user:
        return num
    return lambda v: num(v * 100) + "%"


class Svg:
    def __init__(self, width, height, comment):
        self.width = width
        self.height = height
        self.comment = comment
        self.defs = []
        self.body = []
        self._ids = set()

    # --- paint servers -------------------------------------------------
    def linear(self, gid, x1, y1, x2, y2, stops, user=False, transform=None):
        """A linear gradient; coordinates are fractions of the shape's box
        unless `user` (then they are picture units)."""
        assert gid not in self._ids, gid
        self._ids.add(gid)
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        tr = f' gradientTransform="{transform}"' if transform else ""
        c = _coord(user)
        self.defs.append(
            f'<linearGradient id="{gid}" x1="{c(x1)}" y1="{c(y1)}" x2="{c(x2)}" '
            f'y2="{c(y2)}"{units}{tr}>{stops_xml(stops)}</linearGradient>')
        return f"url(#{gid})"

    def radial(self, gid, cx, cy, r, stops, user=False, fx=None, fy=None, transform=None):
        assert gid not in self._ids, gid
        self._ids.add(gid)
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        c = _coord(user)
        focus = ""
        if fx is not None:
            focus = f' fx="{c(fx)}" fy="{c(fy)}"'
        tr = f' gradientTransform="{transform}"' if transform else ""
        self.defs.append(
            f'<radialGradient id="{gid}" cx="{c(cx)}" cy="{c(cy)}" r="{c(r)}"'
            f'{focus}{units}{tr}>{stops_xml(stops)}</radialGradient>')
        return f"url(#{gid})"

    # --- shapes ----------------------------------------------------------
    def add(self, xml):
        self.body.append(xml)

    def rect(self, x, y, w, h, rx=None, **kw):
        self.add(f'<rect x="{num(x)}" y="{num(y)}" width="{num(w)}" height="{num(h)}"'
                 + (f' rx="{num(rx)}" ry="{num(rx)}"' if rx else "") + attrs(**kw) + "/>")

    def circle(self, cx, cy, r, **kw):
        self.add(f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}"' + attrs(**kw) + "/>")

    def ellipse(self, cx, cy, rx, ry, **kw):
        self.add(f'<ellipse cx="{num(cx)}" cy="{num(cy)}" rx="{num(rx)}" ry="{num(ry)}"'
                 + attrs(**kw) + "/>")

    def line(self, x1, y1, x2, y2, **kw):
        self.add(f'<line x1="{num(x1)}" y1="{num(y1)}" x2="{num(x2)}" y2="{num(y2)}"'
                 + attrs(**kw) + "/>")

    def path(self, d, **kw):
        self.add(f'<path d="{d}"' + attrs(**kw) + "/>")

    def group(self, **kw):
        self.add("<g" + attrs(**kw) + ">")

    def end(self):
        self.add("</g>")

    def xml(self):
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.width}" '
                f'height="{self.height}" viewBox="0 0 {self.width} {self.height}">\n'
                f"  <!-- {self.comment} -->\n")
        defs = ("  <defs>\n" + "".join("    " + d + "\n" for d in self.defs) + "  </defs>\n"
                if self.defs else "")
        body = "".join("  " + b + "\n" for b in self.body)
        return head + defs + body + "</svg>\n"


# --- path helpers ----------------------------------------------------------
def rounded_rect_d(x, y, w, h, r):
    """A rounded rectangle as path data (for use inside compound paths)."""
    r = min(r, w / 2, h / 2)
    k = 0.5523 * r
    return (f"M{num(x + r)} {num(y)}H{num(x + w - r)}"
            f"C{num(x + w - r + k)} {num(y)} {num(x + w)} {num(y + r - k)} {num(x + w)} {num(y + r)}"
            f"V{num(y + h - r)}"
            f"C{num(x + w)} {num(y + h - r + k)} {num(x + w - r + k)} {num(y + h)} {num(x + w - r)} {num(y + h)}"
            f"H{num(x + r)}"
            f"C{num(x + r - k)} {num(y + h)} {num(x)} {num(y + h - r + k)} {num(x)} {num(y + h - r)}"
            f"V{num(y + r)}"
            f"C{num(x)} {num(y + r - k)} {num(x + r - k)} {num(y)} {num(x + r)} {num(y)}Z")


def circle_d(cx, cy, r, reverse=False):
    """A circle as path data; `reverse` winds it the other way (for holes
    with the non-zero rule)."""
    k = 0.5523 * r
    if not reverse:
        return (f"M{num(cx + r)} {num(cy)}"
                f"C{num(cx + r)} {num(cy + k)} {num(cx + k)} {num(cy + r)} {num(cx)} {num(cy + r)}"
                f"C{num(cx - k)} {num(cy + r)} {num(cx - r)} {num(cy + k)} {num(cx - r)} {num(cy)}"
                f"C{num(cx - r)} {num(cy - k)} {num(cx - k)} {num(cy - r)} {num(cx)} {num(cy - r)}"
                f"C{num(cx + k)} {num(cy - r)} {num(cx + r)} {num(cy - k)} {num(cx + r)} {num(cy)}Z")
    return (f"M{num(cx + r)} {num(cy)}"
            f"C{num(cx + r)} {num(cy - k)} {num(cx + k)} {num(cy - r)} {num(cx)} {num(cy - r)}"
            f"C{num(cx - k)} {num(cy - r)} {num(cx - r)} {num(cy - k)} {num(cx - r)} {num(cy)}"
            f"C{num(cx - r)} {num(cy + k)} {num(cx - k)} {num(cy + r)} {num(cx)} {num(cy + r)}"
            f"C{num(cx + k)} {num(cy + r)} {num(cx + r)} {num(cy + k)} {num(cx + r)} {num(cy)}Z")


def polygon_d(points):
    return "M" + "L".join(f"{num(x)} {num(y)}" for x, y in points) + "Z"


def polyline_d(points):
    return "M" + "L".join(f"{num(x)} {num(y)}" for x, y in points)


def star_points(cx, cy, r_outer, r_inner, n=5, rotation=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_outer if i % 2 == 0 else r_inner
        a = math.radians(rotation + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts
