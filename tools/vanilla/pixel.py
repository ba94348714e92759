"""Pixel-art primitives for the figure painter.

Figures are posed in a small 3D frame of their own (forward, right, up, in pixels) and projected into the
game's top-down three-quarter view: ground depth is squashed to half, height is drawn straight up. Every
part is painted without anti-aliasing, far parts first, so a sheet has binary alpha by construction.

Sections: colours | projection | parts | painting | outline and clean-up
"""
import math

import numpy as np
from PIL import Image, ImageDraw

# ---------------------------------------------------------------- colours


def rgb(hex_text):
    hex_text = hex_text.lstrip("#")
    return tuple(int(hex_text[i:i + 2], 16) for i in (0, 2, 4))


def shade(colour, factor):
    """Darker (factor < 1) or lighter (factor > 1) colour, clamped."""
    return tuple(max(0, min(255, int(round(c * factor)))) for c in colour)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


# ---------------------------------------------------------------- projection

GROUND_SQUASH = 0.5  # how much of a ground-plane distance toward the camera shows on screen

# Facing directions in world ground coordinates (east, south): the sheet rows RIGHT, LEFT, DOWN, UP.
FACINGS = {"RIGHT": (1.0, 0.0), "LEFT": (-1.0, 0.0), "DOWN": (0.0, 1.0), "UP": (0.0, -1.0)}


class View:
    """Projects body-frame points (forward, right, up) of a figure standing at a ground pixel."""

    def __init__(self, facing, origin_x, origin_y, fall=None, squash=GROUND_SQUASH):
        fx, fy = FACINGS[facing] if isinstance(facing, str) else facing
        self.squash = squash  # beasts are seen a little more from above, so a body facing the camera shows
        self.f = (fx, fy)
        self.r = (-fy, fx)  # the figure's right hand: forward turned clockwise on screen
        self.ox, self.oy = origin_x, origin_y
        # fall = (angle in radians, ground direction (east, south) the figure topples toward, slide in px)
        self.fall = fall

    def world(self, p):
        fwd, right, up = p
        e = fwd * self.f[0] + right * self.r[0]
        s = fwd * self.f[1] + right * self.r[1]
        if self.fall:
            angle, (ge, gs), slide = self.fall
            # Rotate the vertical plane that holds the fall direction: height tips over toward (ge, gs).
            along = e * ge + s * gs
            c, sn = math.cos(angle), math.sin(angle)
            new_along = along * c + up * sn
            up = -along * sn + up * c
            e += (new_along - along) * ge - slide * ge
            s += (new_along - along) * gs - slide * gs
        return e, s, up

    def screen(self, p):
        e, s, up = self.world(p)
        return self.ox + e, self.oy + s * self.squash - up

    def depth(self, p):
        """Nearness to the camera: south is toward the viewer; height breaks ties a little."""
        e, s, up = self.world(p)
        return s + up * 0.01

    def toward_camera(self, direction):
        """How much a body-frame direction faces the viewer (-1 away .. 1 toward)."""
        fwd, right, up = direction
        return fwd * self.f[1] + right * self.r[1]


# ---------------------------------------------------------------- parts
# A part is (depth, order, painter); painters draw into an ImageDraw. Depth sorts far to near; order breaks
# ties so that, for example, eyes come after the head they sit on.


class Parts:
    def __init__(self, view):
        self.view = view
        self.items = []
        self.counter = 0

    def _add(self, depth, painter):
        self.counter += 1
        self.items.append((depth, self.counter, painter))

    def line(self, a, b, colour, width=1, bias=0.0):
        v = self.view
        (x0, y0), (x1, y1) = v.screen(a), v.screen(b)
        depth = (v.depth(a) + v.depth(b)) * 0.5 + bias
        self._add(depth, lambda d: thick_line(d, x0, y0, x1, y1, colour, width))

    def poly_line(self, points, colour, width=1, bias=0.0):
        for a, b in zip(points, points[1:]):
            self.line(a, b, colour, width, bias)

    def disc(self, centre, rx, ry, colour, bias=0.0):
        """A screen-space ellipse around a projected body point."""
        v = self.view
        x, y = v.screen(centre)
        self._add(v.depth(centre) + bias, lambda d: ellipse(d, x, y, rx, ry, colour))

    def half_disc(self, centre, radius, colour, lift=0.0, bias=0.0):
        """The upper part of a disc (a cap or hair), cut level with centre - lift."""
        v = self.view
        x, y = v.screen(centre)
        self._add(v.depth(centre) + bias, lambda d: cap(d, x, y, radius, lift, colour))

    def polygon(self, points, colour, bias=0.0, depth=None):
        v = self.view
        pts = [v.screen(p) for p in points]
        if depth is None:
            depth = sum(v.depth(p) for p in points) / len(points)
        self._add(depth + bias, lambda d: fill_polygon(d, pts, colour))

    def box(self, centre, half_fwd, half_right, half_up, colour, bias=0.0):
        """A solid block (torso, saddle): the hull of its projected corners."""
        cf, cr, cu = centre
        corners = [(cf + a * half_fwd, cr + b * half_right, cu + c * half_up)
                   for a in (-1, 1) for b in (-1, 1) for c in (-1, 1)]
        v = self.view
        hull = convex_hull([v.screen(p) for p in corners])
        self._add(v.depth(centre) + bias, lambda d: fill_polygon(d, hull, colour))

    def pixel(self, p, colour, bias=0.0):
        v = self.view
        x, y = v.screen(p)
        self._add(v.depth(p) + bias, lambda d: d.point((int(math.floor(x)), int(math.floor(y))), fill=colour))

    def paint(self, image):
        draw = ImageDraw.Draw(image)
        for _, _, painter in sorted(self.items, key=lambda t: (t[0], t[1])):
            painter(draw)


# ---------------------------------------------------------------- painting


def _pt(x, y):
    return int(math.floor(x)), int(math.floor(y))


def thick_line(draw, x0, y0, x1, y1, colour, width):
    a, b = _pt(x0, y0), _pt(x1, y1)
    if width <= 1:
        draw.line([a, b], fill=colour, width=1)
        return
    # Stamp squares along the line: PIL's wide lines leave gaps at small sizes.
    n = max(abs(b[0] - a[0]), abs(b[1] - a[1]), 1)
    off = (width - 1) // 2
    for i in range(n + 1):
        x = a[0] + (b[0] - a[0]) * i / n
        y = a[1] + (b[1] - a[1]) * i / n
        x, y = int(round(x)), int(round(y))
        draw.rectangle([x - off, y - off, x - off + width - 1, y - off + width - 1], fill=colour)


def ellipse(draw, cx, cy, rx, ry, colour):
    if rx < 0.5 and ry < 0.5:
        draw.point(_pt(cx, cy), fill=colour)
        return
    draw.ellipse([cx - rx, cy - ry, cx + rx - 1, cy + ry - 1], fill=colour)


def cap(draw, cx, cy, radius, lift, colour):
    cut = cy - lift
    pts = []
    steps = 16
    for i in range(steps + 1):
        a = math.pi + math.pi * i / steps
        x = cx + radius * math.cos(a)
        y = cy + radius * math.sin(a)
        pts.append((x - 0.5, min(y, cut)))
    pts.append((cx + radius - 0.5, cut))
    pts.append((cx - radius - 0.5, cut))
    draw.polygon(pts, fill=colour)


def fill_polygon(draw, pts, colour):
    if len(pts) < 3:
        return
    draw.polygon([(x - 0.5, y - 0.5) for x, y in pts], fill=colour)


def convex_hull(points):
    pts = sorted(set((round(x, 3), round(y, 3)) for x, y in points))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


# ---------------------------------------------------------------- outline and clean-up


def new_frame(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def outline(image, colour):
    """A one-pixel dark rim around the silhouette (4-neighbourhood): soldiers read against grass."""
    a = np.array(image)
    solid = a[:, :, 3] > 0
    grown = solid.copy()
    grown[1:, :] |= solid[:-1, :]
    grown[:-1, :] |= solid[1:, :]
    grown[:, 1:] |= solid[:, :-1]
    grown[:, :-1] |= solid[:, 1:]
    rim = grown & ~solid
    a[rim] = (*colour, 255)
    return Image.fromarray(a, "RGBA")


def binary_alpha(image):
    a = np.array(image)
    opaque = a[:, :, 3] >= 128
    a[:, :, 3] = np.where(opaque, 255, 0).astype(np.uint8)
    a[~opaque] = 0
    return Image.fromarray(a, "RGBA")
