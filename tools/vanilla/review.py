"""Contact sheets for reviewing the art: every agent look in every animation and direction, the four map
tilesets, a corner of the forest as the game draws it, and the projectiles."""
from PIL import Image, ImageDraw, ImageFont

from .sheets import ANIMATIONS, COLUMNS, DIRECTIONS, FRAMES

GRASS = (84, 132, 58, 255)
PAPER = (36, 36, 40, 255)
INK = (236, 232, 220)


def _label(draw, xy, text):
    draw.text(xy, text, fill=INK, font=ImageFont.load_default())


def agents_sheet(looks, sheets, zoom=2):
    """One block per look: a header naming the animations, then one row per direction on grass."""
    label_w = 56
    blocks = []
    for key, look in looks.items():
        sheet = sheets[key]
        w, h = look.cell
        block = Image.new("RGBA", (label_w + COLUMNS * w * zoom, 28 + len(DIRECTIONS) * h * zoom), PAPER)
        d = ImageDraw.Draw(block)
        _label(d, (4, 2), key)
        x = label_w
        for anim in ANIMATIONS:
            _label(d, (x + 2, 15), anim)
            x += FRAMES[anim] * w * zoom
        for row, direction in enumerate(DIRECTIONS):
            y = 28 + row * h * zoom
            _label(d, (4, y + h * zoom // 2 - 5), direction)
            strip = sheet.crop((0, row * h, COLUMNS * w, (row + 1) * h)).resize((COLUMNS * w * zoom, h * zoom),
                                                                                 Image.NEAREST)
            ground = Image.new("RGBA", strip.size, GRASS)
            ground.alpha_composite(strip)
            block.paste(ground, (label_w, y))
            # Thin separators between animations.
            x = label_w
            for anim in ANIMATIONS[:-1]:
                x += FRAMES[anim] * w * zoom
                d.line([(x - 1, y), (x - 1, y + h * zoom - 1)], fill=PAPER)
        blocks.append(block)
    width = max(b.width for b in blocks)
    out = Image.new("RGBA", (width, sum(b.height for b in blocks)), PAPER)
    y = 0
    for b in blocks:
        out.paste(b, (0, y))
        y += b.height
    return out


def tilesets_sheet(tilesets, preview, projectiles, zoom=4):
    parts = []
    for name, (img, _, _) in tilesets.items():
        big = img.resize((img.width * zoom, img.height * zoom), Image.NEAREST)
        block = Image.new("RGBA", (big.width + 8, big.height + 18), PAPER)
        ground = Image.new("RGBA", big.size, GRASS)
        ground.alpha_composite(big)
        block.paste(ground, (4, 14))
        _label(ImageDraw.Draw(block), (4, 2), name)
        parts.append(block)
    row = Image.new("RGBA", (sum(p.width for p in parts), max(p.height for p in parts)), PAPER)
    x = 0
    for p in parts:
        row.paste(p, (x, 0))
        x += p.width
    items = Image.new("RGBA", (160, row.height), PAPER)
    _label(ImageDraw.Draw(items), (4, 2), "projectiles")
    y = 16
    for img in projectiles:
        big = img.resize((img.width * zoom, img.height * zoom), Image.NEAREST)
        ground = Image.new("RGBA", big.size, GRASS)
        ground.alpha_composite(big)
        items.paste(ground, (4, y))
        y += big.height + 6
    width = max(row.width + items.width, preview.width)
    out = Image.new("RGBA", (width, row.height + preview.height + 16), PAPER)
    out.paste(row, (0, 0))
    out.paste(items, (row.width, 0))
    _label(ImageDraw.Draw(out), (4, row.height + 2), "forest corner, as drawn in battle (1 px per pixel)")
    out.paste(preview, (0, row.height + 16))
    return out


def field_sheet(looks, sheets, zoom=2):
    """Each look as a small body of soldiers on grass at the game's scale (16 pixels a unit): a block facing
    the camera, one marching right, one fighting left, and a few fallen."""
    from .roster import DIVISIONS
    tile = 16
    cols = 4
    cell_w, cell_h = 9 * tile, 7 * tile
    rows = (len(looks) + cols - 1) // cols
    out = Image.new("RGBA", (cols * cell_w, rows * cell_h), GRASS)
    d = ImageDraw.Draw(out)
    for n, (key, look) in enumerate(looks.items()):
        ox, oy = (n % cols) * cell_w, (n // cols) * cell_h
        sep = DIVISIONS[key][3]
        w, h = look.cell
        gx, gy = look.ground
        table = look.animation_table()
        placed = []
        for r in range(2):
            for c in range(3):
                placed.append((1.0 + c * sep, 1.4 + r * sep, table["IDLE"]["DOWN"]["start"] + (r + c) % 2))
        for c in range(3):
            placed.append((5.0 + c * sep * 0.9, 1.6 + (c % 2) * 0.3, table["WALK"]["RIGHT"]["start"] + c * 2))
        for c in range(3):
            placed.append((5.2 + c * sep * 0.9, 4.2, table["ATTACK"]["LEFT"]["start"] + c))
        placed.append((1.5, 5.2, table["DIE"]["DOWN"]["start"] + 3))
        placed.append((3.0, 5.5, table["DIE"]["RIGHT"]["start"] + 3))
        for x, y, frame in sorted(placed, key=lambda t: t[1]):
            fx, fy = frame % COLUMNS, frame // COLUMNS
            img = sheets[key].crop((fx * w, fy * h, fx * w + w, fy * h + h))
            px = int(ox + x * tile - (gx + 0.5))
            py = int(oy + y * tile - (gy + 0.5))
            out.alpha_composite(img, (px, py)) if px >= 0 and py >= 0 else None
        _label(d, (ox + 3, oy + 2), key)
    return out.resize((out.width * zoom, out.height * zoom), Image.NEAREST)
