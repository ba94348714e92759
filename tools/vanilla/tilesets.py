"""The forest map's four tilesets and the noise that picks ground tiles.

Ground tiles are 16 x 16 and ordered from bare earth to deep moss: the map builder picks a tile by scaling
octave noise (centred on 0.5) by the tile count, so neighbouring indices must look alike and the common
middle of the range is plain grass. Flat decorations (flowers, pebbles) and standing ones (bushes, logs)
are 16 x 16; obstacles are 16 x 32 and are drawn one unit wide and two tall, lifted 0.4 units, so the foot
of a trunk or rock sits 22 pixels down the cell, where its collision circle is.

Sections: helpers | ground | flat decorations | standing decorations | obstacles | noise | preview
"""
import math

import numpy as np
from PIL import Image, ImageDraw

from .pixel import binary_alpha, outline, shade

TILE = 16
OUTLINE = (26, 32, 22)


# ---------------------------------------------------------------- helpers


def _rng(seed):
    return np.random.default_rng(seed)


def _sheet(frames, cols, w, h):
    rows = (len(frames) + cols - 1) // cols
    sheet = Image.new("RGBA", (cols * w, rows * h), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        sheet.paste(f, ((i % cols) * w, (i // cols) * h))
    return sheet


def _blob(draw, cx, cy, rx, ry, colour):
    draw.ellipse([cx - rx, cy - ry, cx + rx - 1, cy + ry - 1], fill=colour)


# ---------------------------------------------------------------- ground

GROUND = [  # base colour, speckle colours, blade density
    ((122, 96, 62), [(104, 80, 52), (140, 112, 74), (96, 112, 60)], 0.05),    # bare earth
    ((118, 112, 64), [(100, 92, 54), (134, 128, 74), (92, 120, 58)], 0.20),   # earth and grass
    ((126, 146, 72), [(110, 128, 62), (146, 160, 84), (104, 134, 60)], 0.35),  # dry grass
    ((98, 146, 64), [(86, 130, 56), (116, 160, 76), (84, 138, 58)], 0.40),    # light grass
    ((84, 136, 58), [(72, 120, 50), (100, 150, 68), (76, 128, 54)], 0.40),    # grass
    ((72, 124, 54), [(62, 108, 46), (88, 138, 62), (66, 116, 50)], 0.40),     # darker grass
    ((60, 108, 50), [(52, 94, 44), (74, 122, 58), (56, 100, 48)], 0.35),      # lush grass
    ((56, 92, 52), [(48, 80, 46), (70, 106, 60), (60, 84, 58)], 0.25),        # moss
]


def ground_tile(index):
    base, speckles, blades = GROUND[index]
    rng = _rng(1000 + index)
    a = np.zeros((TILE, TILE, 4), np.uint8)
    a[:, :, :3] = base
    a[:, :, 3] = 255
    pick = rng.random((TILE, TILE))
    for k, col in enumerate(speckles):
        lo, hi = 0.18 * k, 0.18 * k + 0.12
        mask = (pick >= lo) & (pick < hi)
        a[mask, :3] = col
    # Short upright blades: a light pixel over a dark one.
    for _ in range(int(blades * 40)):
        x, y = int(rng.integers(0, TILE)), int(rng.integers(1, TILE))
        a[y, x, :3] = shade(base, 1.18)
        a[y - 1, x, :3] = shade(base, 0.82)
    return Image.fromarray(a, "RGBA")


def ground_tiles():
    return _sheet([ground_tile(i) for i in range(len(GROUND))], 4, TILE, TILE), 4, 2


# ---------------------------------------------------------------- flat decorations


def _flowers(seed, petal, centre, count):
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    rng = _rng(seed)
    # Jittered spots spread over the tile, so no two blossoms run together.
    spots = [(4, 4), (11, 5), (6, 10), (12, 12), (3, 12), (9, 8)]
    order = rng.permutation(len(spots))
    for k in order[:count]:
        x = spots[k][0] + int(rng.integers(-1, 2))
        y = spots[k][1] + int(rng.integers(-1, 2))
        d.point([(x, y + 1), (x, y + 2)], fill=(60, 120, 48))
        d.point([(x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)], fill=petal)
        d.point((x, y), fill=centre)
    return img


def _pebbles(seed, count, colour):
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    rng = _rng(seed)
    for _ in range(count):
        x, y = int(rng.integers(2, 13)), int(rng.integers(3, 13))
        w = int(rng.integers(1, 3))
        d.rectangle([x, y, x + w, y + 1], fill=colour)
        d.point((x, y), fill=shade(colour, 1.25))
        d.line([(x, y + 2), (x + w, y + 2)], fill=shade(colour, 0.6))
    return img


def _clover(seed):
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    rng = _rng(seed)
    for _ in range(7):
        x, y = int(rng.integers(2, 13)), int(rng.integers(2, 13))
        d.point([(x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1)], fill=(70, 140, 60))
        d.point((x + 1, y), fill=(96, 166, 80))
    return img


def _leaves(seed):
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    rng = _rng(seed)
    for _ in range(6):
        x, y = int(rng.integers(2, 13)), int(rng.integers(2, 13))
        col = [(176, 112, 40), (150, 76, 36), (196, 150, 60)][int(rng.integers(0, 3))]
        d.point([(x, y), (x + 1, y), (x + 1, y + 1)], fill=col)
    return img


def flat_decorations():
    frames = [
        _flowers(1, (240, 240, 244), (240, 200, 60), 5),   # daisies
        _flowers(2, (246, 210, 60), (200, 120, 30), 4),    # buttercups
        _flowers(3, (150, 110, 220), (250, 240, 200), 4),  # violets
        _flowers(4, (210, 50, 46), (40, 30, 30), 3),       # poppies
        _pebbles(5, 4, (140, 138, 132)),
        _pebbles(6, 2, (120, 112, 104)),
        _clover(7),
        _leaves(8),
    ]
    return _sheet([binary_alpha(f) for f in frames], 4, TILE, TILE), 4, 2


# ---------------------------------------------------------------- standing decorations


def _bush(seed, leaf, berry=None):
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    rng = _rng(seed)
    _blob(d, 8, 10, 6, 4, shade(leaf, 0.75))
    for _ in range(5):
        x, y = 4 + int(rng.integers(0, 9)), 6 + int(rng.integers(0, 5))
        _blob(d, x, y, 3, 2, leaf)
    for _ in range(6):
        x, y = 3 + int(rng.integers(0, 11)), 5 + int(rng.integers(0, 6))
        d.point((x, y), fill=shade(leaf, 1.25))
    if berry:
        for _ in range(4):
            x, y = 4 + int(rng.integers(0, 9)), 6 + int(rng.integers(0, 6))
            d.point((x, y), fill=berry)
    return img


def _fern():
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k, (dx, dy) in enumerate([(-6, -3), (-4, -6), (0, -7), (4, -6), (6, -3)]):
        col = (70, 140, 62) if k % 2 else (60, 124, 54)
        d.line([(8, 13), (8 + dx, 13 + dy)], fill=col)
        d.point((8 + dx // 2 + (1 if dx > 0 else -1), 13 + dy // 2), fill=(96, 170, 80))
    return img


def _tall_grass():
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k, x in enumerate(range(3, 14, 2)):
        top = 4 + (k * 3) % 5
        d.line([(x, 13), (x + (1 if k % 2 else -1), top)], fill=(110, 150, 60) if k % 2 else (140, 166, 70))
    return img


def _mushrooms():
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for x, y, r in ((5, 10, 2), (10, 12, 2), (9, 8, 1)):
        d.line([(x, y), (x, y + 2)], fill=(232, 224, 204))
        _blob(d, x + 0.5, y, r + 1, r, (196, 48, 40))
        d.point((x, y - r + 1), fill=(246, 240, 230))
    return img


def _log():
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([2, 8, 13, 11], fill=(110, 76, 44))
    d.line([(2, 8), (13, 8)], fill=(140, 100, 60))
    d.line([(3, 10), (11, 10)], fill=(90, 60, 36))
    _blob(d, 14, 10, 2, 2, (176, 140, 90))
    d.point((13, 9), fill=(130, 96, 60))
    d.point([(5, 7), (6, 7)], fill=(80, 130, 60))
    return img


def _stump():
    img = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([5, 8, 10, 12], fill=(104, 72, 42))
    _blob(d, 8, 8, 3, 2, (186, 150, 100))
    d.point((8, 8), fill=(150, 112, 70))
    d.line([(4, 12), (11, 12)], fill=(84, 58, 34))
    return img


def standing_decorations():
    frames = [
        _bush(11, (70, 128, 56)),
        _bush(12, (60, 112, 58), berry=(200, 40, 60)),
        _bush(13, (92, 136, 52), berry=(60, 70, 170)),
        _fern(),
        _tall_grass(),
        _mushrooms(),
        _log(),
        _stump(),
    ]
    return _sheet([outline(binary_alpha(f), OUTLINE) for f in frames], 4, TILE, TILE), 4, 2


# ---------------------------------------------------------------- obstacles

OB_W, OB_H = 16, 32
FOOT = 22  # pixel row of the obstacle's point (its collision circle) in the cell


def _trunk(d, colour, width, top, base=FOOT):
    x0 = 8 - width // 2
    d.rectangle([x0, top, x0 + width - 1, base], fill=colour)
    d.line([(x0, top), (x0, base)], fill=shade(colour, 1.2))
    d.point([(x0 - 1, base), (x0 + width, base)], fill=shade(colour, 0.8))


def _shadow(d, rx):
    for x in range(8 - rx, 8 + rx):
        if x % 2 == 0:
            d.point((x, FOOT + 1), fill=(40, 60, 36))


def _pine(seed, colour, height):
    img = Image.new("RGBA", (OB_W, OB_H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    _shadow(d, 4)
    _trunk(d, (96, 64, 40), 3, FOOT - 4)
    top = FOOT - height
    tiers = 4
    for k in range(tiers):
        y0 = top + k * (height - 4) // tiers
        half = 2 + k * 2
        y1 = y0 + (height - 4) // tiers + 3
        d.polygon([(7.5, y0), (7.5 - half, y1), (8.5 + half - 1, y1)], fill=colour)
        d.line([(8, y0 + 1), (8 + half - 1, y1 - 1)], fill=shade(colour, 0.75))
        d.point((7 - half // 2, y1 - 1), fill=shade(colour, 1.25))
    return img


def _broadleaf(seed, leaf, trunk=(104, 72, 44), birch=False):
    img = Image.new("RGBA", (OB_W, OB_H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    rng = _rng(seed)
    _shadow(d, 4)
    _trunk(d, trunk, 2 if birch else 3, 10)
    if birch:
        for y in range(12, FOOT, 3):
            d.point((7 + (y % 2), y), fill=(40, 40, 40))
    _blob(d, 8, 8, 7, 7, shade(leaf, 0.72))
    for _ in range(7):
        x, y = 4 + int(rng.integers(0, 9)), 3 + int(rng.integers(0, 9))
        _blob(d, x, y, 3, 3, leaf)
    for _ in range(8):
        x, y = 3 + int(rng.integers(0, 10)), 2 + int(rng.integers(0, 9))
        d.point((x, y), fill=shade(leaf, 1.3))
    return img


def _boulder(seed, colour, tall):
    img = Image.new("RGBA", (OB_W, OB_H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    rng = _rng(seed)
    _shadow(d, 6)
    h = 14 if tall else 9
    pts = [(2, FOOT), (1, FOOT - h // 2), (4, FOOT - h), (10, FOOT - h - 1), (14, FOOT - h // 2 + 1), (14, FOOT)]
    if tall:
        pts = [(3, FOOT), (3, FOOT - 8), (5, FOOT - h), (10, FOOT - h - 2), (12, FOOT - 6), (13, FOOT)]
    d.polygon(pts, fill=colour)
    d.line(pts[1:4], fill=shade(colour, 1.3))
    d.line([pts[-2], pts[-1]], fill=shade(colour, 0.7))
    for _ in range(3):
        x, y = 4 + int(rng.integers(0, 7)), FOOT - int(rng.integers(2, h - 2))
        d.point((x, y), fill=shade(colour, 0.78))
    d.point([(5, FOOT - h + 2), (6, FOOT - h + 2)], fill=(90, 140, 70))  # moss
    return img


def obstacles():
    frames = [
        _pine(21, (40, 96, 60), 20),
        _pine(22, (34, 84, 56), 17),
        _pine(23, (48, 104, 58), 14),
        _broadleaf(24, (70, 130, 52)),
        _broadleaf(25, (96, 140, 50)),
        _broadleaf(26, (120, 160, 70), trunk=(226, 222, 210), birch=True),
        _boulder(27, (132, 130, 126), tall=False),
        _boulder(28, (116, 112, 108), tall=True),
    ]
    return _sheet([outline(binary_alpha(f), OUTLINE) for f in frames], 4, OB_W, OB_H), 4, 2


# ---------------------------------------------------------------- noise
# The game's octave gradient noise, vectorised, so the generator can check which ground tiles the map's
# settings produce and that no value leaves [0, 1) (an index past the last tile).


def _gradient(ix, iy):
    m = 0xFFFFFFFF
    ix = ix.astype(np.int64) & m
    iy = iy.astype(np.int64) & m
    h0 = (ix * 0xC3C04403) & m
    rot = lambda v: ((v << 16) | (v >> 16)) & m
    h1 = ((iy ^ rot(h0)) * 0x71EF7DCD) & m
    h2 = ((h0 ^ rot(h1)) * 0x7A1865FD) & m
    theta = h2.astype(np.float64) * (3.14159265 / 2147483648.0)
    return np.cos(theta), np.sin(theta)


def gradient_noise(x, y):
    ix, iy = np.floor(x), np.floor(y)
    sx, sy = x - ix, y - iy
    ix, iy = ix.astype(np.int64), iy.astype(np.int64)

    def dot(gx, gy, cx, cy):
        gxv, gyv = _gradient(gx, gy)
        return (x - cx) * gxv + (y - cy) * gyv

    n00 = dot(ix, iy, ix, iy)
    n10 = dot(ix + 1, iy, ix + 1, iy)
    n01 = dot(ix, iy + 1, ix, iy + 1)
    n11 = dot(ix + 1, iy + 1, ix + 1, iy + 1)
    fade = lambda t: ((6 * t - 15) * t + 10) * t * t * t
    fx, fy = fade(sx), fade(sy)
    a = (n10 - n00) * fx + n00
    b = (n11 - n01) * fx + n01
    return (b - a) * fy + a


def octave_noise(x, y, frequency, octaves, seed):
    total = np.zeros_like(x, dtype=np.float64)
    amplitude, f = 1.0, frequency
    for _ in range(octaves):
        total += gradient_noise(x * f + seed, y * f + seed) * amplitude
        f *= 2.0
        amplitude *= 0.5
    return total * 0.5 + 0.5


def tile_histogram(width, height, frequency, octaves, seed, variants):
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float64)
    v = octave_noise(xs, ys, frequency, octaves, seed)
    idx = np.floor(v * variants).astype(np.int64)
    counts = np.bincount(np.clip(idx, 0, variants).ravel(), minlength=variants + 1)
    return float(v.min()), float(v.max()), counts, idx


# ---------------------------------------------------------------- preview


def map_preview(map_doc, sheets, tiles_x=72, tiles_y=44, scale=1):
    """A corner of the map as the game draws it: tiles, flat decorations, then objects by depth. The
    scatter uses the map's densities with a fixed generator, so only the look, not the layout, matches."""
    tiles_img, tiles_cols, _ = sheets["tiles"]
    flat_img, flat_cols, _ = sheets["tile_decorations"]
    obj_img, obj_cols, _ = sheets["object_decorations"]
    obs_img, obs_cols, _ = sheets["obstacles"]
    noise = map_doc["perlin_noise"]
    n_tiles = tiles_cols * (tiles_img.height // TILE)
    _, _, _, idx = tile_histogram(tiles_x, tiles_y, noise["frequency"], noise["octaves"], noise["seed"], n_tiles)
    out = Image.new("RGBA", (tiles_x * TILE, tiles_y * TILE), (0, 0, 0, 255))

    def cell(img, cols, i, w, h):
        return img.crop(((i % cols) * w, (i // cols) * h, (i % cols) * w + w, (i // cols) * h + h))

    for y in range(tiles_y):
        for x in range(tiles_x):
            out.paste(cell(tiles_img, tiles_cols, min(idx[y, x], n_tiles - 1), TILE, TILE), (x * TILE, y * TILE))
    area = map_doc["width"] * map_doc["height"]
    rng = _rng(99)
    view = tiles_x * tiles_y

    def scatter(count, variants):
        n = int(round(count * view / area))
        return [(rng.random() * tiles_x, rng.random() * tiles_y, int(rng.integers(0, variants))) for _ in range(n)]

    for x, y, v in scatter(map_doc["decoration_tile_cnt"], 8):
        f = cell(flat_img, flat_cols, v, TILE, TILE)
        out.alpha_composite(f, (int(x * TILE), int(y * TILE)))
    standing = [(y, "obj", x, v) for x, y, v in scatter(map_doc["decoration_object_cnt"], 8)]
    standing += [(y, "obs", x, v) for x, y, v in scatter(map_doc["obstacle_cnt"], 8)]
    for y, kind, x, v in sorted(standing):
        if kind == "obj":
            f = cell(obj_img, obj_cols, v, TILE, TILE)
            px, py = x * TILE - TILE / 2, y * TILE - TILE / 2
        else:
            f = cell(obs_img, obs_cols, v, OB_W, OB_H)
            px, py = x * TILE - OB_W / 2, (y - 0.4) * TILE - OB_H / 2
        _composite_clipped(out, f, int(math.floor(px)), int(math.floor(py)))
    return out if scale == 1 else out.resize((out.width * scale, out.height * scale), Image.NEAREST)


def _composite_clipped(dst, src, x, y):
    box = (max(0, -x), max(0, -y), min(src.width, dst.width - x), min(src.height, dst.height - y))
    if box[2] <= box[0] or box[3] <= box[1]:
        return
    dst.alpha_composite(src.crop(box), (x + box[0], y + box[1]))
