"""Agent sprite sheets: one PNG grid per look and the sheet document that cuts it.

Layout: one row per direction in the game's order (RIGHT, LEFT, DOWN, UP); in each row the frames of IDLE,
WALK, ATTACK and DIE follow each other, so every (animation, direction) range is contiguous.

Every frame is first painted on a roomy canvas; the look's cell is then grown, when some pose needs it,
until every pose of every direction fits with a clear border, so no weapon tip or corpse is cut off.
"""
import math

import numpy as np
from PIL import Image

from .pixel import Parts, View, binary_alpha, new_frame, outline

DIRECTIONS = ("RIGHT", "LEFT", "DOWN", "UP")
ANIMATIONS = ("IDLE", "WALK", "ATTACK", "DIE")
FRAMES = {"IDLE": 8, "WALK": 6, "ATTACK": 4, "DIE": 4}
COLUMNS = sum(FRAMES.values())
PIXELS_PER_UNIT = 16

# The canvas a pose is first painted on, and where the feet stand on it: far larger than any figure.
CANVAS = 192
CANVAS_GROUND = (96, 120)
# Clear pixels kept between a figure and its cell's edge: the game cuts frames out of one texture.
MARGIN = 1
CELL_STEP = 8

# Where a toppling body falls, per facing (ground east, south): backwards in profile, sideways otherwise,
# so the corpse lies across the screen and reads as fallen.
FALL_TOWARD = {"RIGHT": (-1.0, 0.0), "LEFT": (1.0, 0.0), "DOWN": (1.0, 0.0), "UP": (-1.0, 0.0)}
# Beasts roll onto their side instead.
ROLL_TOWARD = {"RIGHT": (0.0, 1.0), "LEFT": (0.0, 1.0), "DOWN": (1.0, 0.0), "UP": (-1.0, 0.0)}
FALL_ANGLES = (0.35, 0.95, 1.4, math.pi / 2)


def solid_box(image):
    """(x0, y0, x1, y1) of the opaque pixels, inclusive, or None."""
    alpha = np.array(image)[:, :, 3] > 0
    if not alpha.any():
        return None
    ys, xs = np.nonzero(alpha)
    return int(xs.min()), int(ys.min()), int(xs.max()), int(ys.max())


def touches_edge(image):
    alpha = np.array(image)[:, :, 3] > 0
    return bool(alpha[0].any() or alpha[-1].any() or alpha[:, 0].any() or alpha[:, -1].any())


class Look:
    """One agent look: a cell size, where the feet stand in the cell, and a painter for one frame.

    cell and ground are the preferred ones; a look whose poses do not fit them gets a larger square cell
    with the poses centred in it (see fit())."""

    def __init__(self, name, cell, ground, painter, outline_colour, height_px, thumb_padding, fall_slide=0.45,
                 fall_toward=None, squash=0.5):
        self.name = name
        self.preferred_cell = cell      # (width, height) in pixels
        self.preferred_ground = ground  # (x, y) pixel of the feet in the cell
        self.painter = painter          # painter(parts, view, anim, i, n)
        self.outline_colour = outline_colour
        self.height_px = height_px      # standing height, to centre a corpse in its cell
        self.thumb_padding = thumb_padding
        self.fall_slide = fall_slide
        self.fall_toward = fall_toward or FALL_TOWARD
        self.squash = squash
        self._fit = None

    # ------------------------------------------------------------ painting and fitting

    def _paint(self, direction, anim, i):
        """One frame on the roomy canvas, the feet at CANVAS_GROUND."""
        gx, gy = CANVAS_GROUND
        fall = None
        pose_anim, pose_i = anim, i
        if anim == "DIE":
            angle = FALL_ANGLES[i]
            slide = self.height_px * self.fall_slide * math.sin(angle)
            fall = (angle, self.fall_toward[direction], slide)
            pose_anim, pose_i = "IDLE", 0
        view = View(direction, gx + 0.5, gy + 0.5, fall, self.squash)
        parts = Parts(view)
        self.painter(parts, view, pose_anim, pose_i, FRAMES[pose_anim], dying=anim == "DIE")
        image = new_frame(CANVAS, CANVAS)
        parts.paint(image)
        image = outline(binary_alpha(image), self.outline_colour)
        assert not touches_edge(image), (self.name, direction, anim, i, "outgrows the painting canvas")
        return image

    def fit(self):
        """Paints every frame once and settles the cell: the preferred one when every pose fits inside it
        with MARGIN clear pixels, else the smallest square of CELL_STEP pixels that holds them all."""
        if self._fit:
            return self._fit
        painted = {(d, a, i): self._paint(d, a, i) for d in DIRECTIONS for a in ANIMATIONS for i in range(FRAMES[a])}
        boxes = [b for b in map(solid_box, painted.values()) if b]
        cx, cy = CANVAS_GROUND
        # The union of every pose, relative to the feet.
        left = cx - min(b[0] for b in boxes)
        up = cy - min(b[1] for b in boxes)
        right = max(b[2] for b in boxes) - cx
        down = max(b[3] for b in boxes) - cy
        (w, h), (gx, gy) = self.preferred_cell, self.preferred_ground
        fits = gx - left >= MARGIN and gy - up >= MARGIN and gx + right <= w - 1 - MARGIN and \
            gy + down <= h - 1 - MARGIN
        if not fits:
            need = max(left + right, up + down) + 1 + 2 * MARGIN
            side = max(w, h, CELL_STEP * math.ceil(need / CELL_STEP))
            w = h = side
            gx = (side - (left + right + 1)) // 2 + left
            gy = (side - (up + down + 1)) // 2 + up
        frames = {k: img.crop((cx - gx, cy - gy, cx - gx + w, cy - gy + h)) for k, img in painted.items()}
        self._fit = ((w, h), (gx, gy), frames)
        return self._fit

    @property
    def cell(self):
        return self.fit()[0]

    @property
    def ground(self):
        return self.fit()[1]

    def frame(self, direction, anim, i):
        return self.fit()[2][(direction, anim, i)]

    # ------------------------------------------------------------ the sheet and its document

    def sheet(self):
        w, h = self.cell
        image = Image.new("RGBA", (w * COLUMNS, h * len(DIRECTIONS)), (0, 0, 0, 0))
        for row, direction in enumerate(DIRECTIONS):
            col = 0
            for anim in ANIMATIONS:
                for i in range(FRAMES[anim]):
                    frame = self.frame(direction, anim, i)
                    assert not touches_edge(frame), (self.name, direction, anim, i, "touches its cell's edge")
                    image.paste(frame, (col * w, row * h))
                    col += 1
        return binary_alpha(image)

    def animation_table(self):
        table = {}
        for anim in ANIMATIONS:
            start_in_row = sum(FRAMES[a] for a in ANIMATIONS[:ANIMATIONS.index(anim)])
            table[anim] = {d: {"start": row * COLUMNS + start_in_row, "length": FRAMES[anim]}
                           for row, d in enumerate(DIRECTIONS)}
        return table

    def thumbnail(self):
        """The walk toward the camera, cropped as tightly as a symmetric inset allows."""
        walk = self.animation_table()["WALK"]["DOWN"]
        padding = self.thumb_padding
        if padding is None:
            w, h = self.cell
            x0, y0, x1, y1 = w, h, -1, -1
            for i in range(walk["length"]):
                box = self.frame("DOWN", "WALK", i).getbbox()
                if box:
                    x0, y0 = min(x0, box[0]), min(y0, box[1])
                    x1, y1 = max(x1, box[2] - 1), max(y1, box[3] - 1)
            padding = max(0, min(x0, y0, w - 1 - x1, h - 1 - y1) - 1)
        return {"padding": padding, "start": walk["start"], "len": walk["length"]}

    def document(self, image_path):
        return {"sheet": image_path, "cols": COLUMNS, "rows": len(DIRECTIONS),
                "animations": self.animation_table(), "thumbnail": self.thumbnail()}

    def scale(self):
        """Drawn height in world units: one sheet pixel per screen pixel at 16 pixels per unit."""
        return self.cell[1] / PIXELS_PER_UNIT

    def offset(self):
        """Shifts the cell so that the feet, not the cell's centre, stand on the agent's position."""
        w, h = self.cell
        gx, gy = self.ground
        return {"x": round(-((gx + 0.5) - w / 2) / PIXELS_PER_UNIT, 4),
                "y": round(-((gy + 0.5) - h / 2) / PIXELS_PER_UNIT, 4)}
