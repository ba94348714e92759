"""Agent sprite sheets: one PNG grid per look and the sheet document that cuts it.

Layout: one row per direction in the game's order (RIGHT, LEFT, DOWN, UP); in each row the frames of IDLE,
WALK, ATTACK and DIE follow each other, so every (animation, direction) range is contiguous.
"""
import math

from PIL import Image

from .pixel import Parts, View, binary_alpha, new_frame, outline

DIRECTIONS = ("RIGHT", "LEFT", "DOWN", "UP")
ANIMATIONS = ("IDLE", "WALK", "ATTACK", "DIE")
FRAMES = {"IDLE": 8, "WALK": 6, "ATTACK": 4, "DIE": 4}
COLUMNS = sum(FRAMES.values())
PIXELS_PER_UNIT = 16

# Where a toppling body falls, per facing (ground east, south): backwards in profile, sideways otherwise,
# so the corpse lies across the screen and reads as fallen.
FALL_TOWARD = {"RIGHT": (-1.0, 0.0), "LEFT": (1.0, 0.0), "DOWN": (1.0, 0.0), "UP": (-1.0, 0.0)}
# Beasts roll onto their side instead.
ROLL_TOWARD = {"RIGHT": (0.0, 1.0), "LEFT": (0.0, 1.0), "DOWN": (1.0, 0.0), "UP": (-1.0, 0.0)}
FALL_ANGLES = (0.35, 0.95, 1.4, math.pi / 2)


class Look:
    """One agent look: a cell size, where the feet stand in the cell, and a painter for one frame."""

    def __init__(self, name, cell, ground, painter, outline_colour, height_px, thumb_padding, fall_slide=0.45,
                 fall_toward=None, squash=0.5):
        self.name = name
        self.cell = cell              # (width, height) in pixels
        self.ground = ground          # (x, y) pixel of the feet in the cell
        self.painter = painter        # painter(parts, view, anim, i, n)
        self.outline_colour = outline_colour
        self.height_px = height_px    # standing height, to centre a corpse in its cell
        self.thumb_padding = thumb_padding
        self.fall_slide = fall_slide
        self.fall_toward = fall_toward or FALL_TOWARD
        self.squash = squash

    def frame(self, direction, anim, i):
        w, h = self.cell
        gx, gy = self.ground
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
        image = new_frame(w, h)
        parts.paint(image)
        return outline(binary_alpha(image), self.outline_colour)

    def sheet(self):
        w, h = self.cell
        image = Image.new("RGBA", (w * COLUMNS, h * len(DIRECTIONS)), (0, 0, 0, 0))
        for row, direction in enumerate(DIRECTIONS):
            col = 0
            for anim in ANIMATIONS:
                for i in range(FRAMES[anim]):
                    image.paste(self.frame(direction, anim, i), (col * w, row * h))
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
