"""Two-legged figures: humans, goblins, orcs and the dead, with their weapons and poses.

A look (HumanoidLook) fixes proportions, palette, headgear and kit; a pose (from poses()) fixes where feet and
hands are in one frame. paint_humanoid() turns both into parts of one frame; the rider of a mount is the same
figure without legs, seated higher.

Sections: look | weapons | head | body | poses
"""
import math
from dataclasses import dataclass, field

from .pixel import shade


# ---------------------------------------------------------------- look

@dataclass
class HumanoidLook:
    size: float = 1.0            # overall height factor (human 1.0)
    girth: float = 1.0           # width factor of shoulders, hips and limbs
    head: float = 1.0            # head size factor
    skin: tuple = (228, 176, 136)
    torso_front: tuple = (70, 90, 160)
    torso_back: tuple = None
    torso_side: tuple = None
    belt: tuple = (70, 46, 30)
    stripe: tuple = None         # a device down the middle of the torso front
    sleeves: tuple = None        # arm colour (skin when None)
    legs: tuple = (88, 70, 52)
    boots: tuple = (52, 38, 28)
    headgear: str = "hair"       # hair, cap, kettle, great, hood, horned, bald, ragged
    hair: tuple = (92, 60, 32)
    metal: tuple = (172, 178, 188)
    hood: tuple = (60, 100, 50)
    ears: bool = False           # long pointed ears (goblins)
    tusks: bool = False
    brow: bool = False           # heavy dark brow line (orcs)
    eyes: tuple = (24, 20, 24)
    weapon: str = "sword"        # sword, spear, greatsword, axe, greataxe, club, blade, bow, sling, claws, lance
    weapon_len: float = 1.0
    shield: str = None           # round, kite, buckler
    shield_colour: tuple = (150, 40, 40)
    shield_trim: tuple = (200, 190, 150)
    stance: str = "upright"      # upright, hunched, shamble
    shoulder_pads: tuple = None
    pennant: tuple = None        # lance pennant colour


STEEL = (196, 202, 212)
STEEL_DARK = (120, 126, 138)
WOOD = (120, 82, 44)
WOOD_DARK = (84, 56, 30)
STRING = (230, 226, 210)


def _norm(v):
    n = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / n for c in v)


def _add(a, b, k=1.0):
    return (a[0] + b[0] * k, a[1] + b[1] * k, a[2] + b[2] * k)


# ---------------------------------------------------------------- weapons


def paint_weapon(parts, look, kind, hand, direction, s, frame_tag):
    d = _norm(direction)
    L = look.weapon_len * s
    if kind in ("sword", "blade"):
        blade = (8.0 if kind == "sword" else 5.5) * L
        parts.line(_add(hand, d, -1.5), _add(hand, d, 0.5), WOOD_DARK, 1, bias=0.02)
        guard = (0, 1.4 * s, 0)
        parts.line(_add(_add(hand, d, 0.8), guard), _add(_add(hand, d, 0.8), guard, -1), STEEL_DARK, 1, bias=0.03)
        parts.line(_add(hand, d, 1.2), _add(hand, d, blade), STEEL, 1, bias=0.02)
    elif kind == "greatsword":
        parts.line(_add(hand, d, -3.0), _add(hand, d, 0.5), WOOD_DARK, 1, bias=0.02)
        guard = (0, 2.2 * s, 0)
        parts.line(_add(_add(hand, d, 0.8), guard), _add(_add(hand, d, 0.8), guard, -1), STEEL_DARK, 1, bias=0.03)
        parts.line(_add(hand, d, 1.3), _add(hand, d, 13.0 * L), STEEL, 2, bias=0.02)
    elif kind in ("spear", "lance"):
        back, ahead = (6.0, 13.0) if kind == "spear" else (7.0, 17.0)
        parts.line(_add(hand, d, -back * L), _add(hand, d, ahead * L), WOOD if kind == "spear" else (200, 196, 180),
                   1, bias=0.02)
        parts.line(_add(hand, d, ahead * L), _add(hand, d, (ahead + 3.0) * L), STEEL, 2 if kind == "spear" else 1,
                   bias=0.03)
        if look.pennant and kind == "lance":
            top = _add(hand, d, (ahead - 1.0) * L)
            flutter = (-2.5 * s, 0.0, -1.5 * s) if frame_tag != "strike" else (-3.0 * s, 0.0, 1.0 * s)
            parts.polygon([top, _add(top, d, -3.0 * s), _add(_add(top, d, -1.0 * s), flutter)], look.pennant,
                          bias=0.04)
    elif kind in ("axe", "greataxe", "club"):
        haft = {"axe": 8.0, "greataxe": 12.0, "club": 8.0}[kind] * L
        back = {"axe": 1.5, "greataxe": 3.0, "club": 1.0}[kind]
        if kind == "club":
            parts.line(_add(hand, d, -back), _add(hand, d, haft * 0.6), WOOD, 2, bias=0.02)
            parts.line(_add(hand, d, haft * 0.5), _add(hand, d, haft), WOOD_DARK, 3, bias=0.025)
            parts.pixel(_add(hand, d, haft * 0.8), (200, 196, 180), bias=0.03)
            return
        parts.line(_add(hand, d, -back), _add(hand, d, haft), WOOD_DARK, 1 if kind == "axe" else 2, bias=0.02)
        # The blade stands out from the haft's top, away from the body, in the plane of the swing.
        edge = _norm((d[2], 0.0, -d[0])) if abs(d[0]) + abs(d[2]) > 0.2 else (1.0, 0.0, 0.0)
        top = _add(hand, d, haft - 0.5)
        low = _add(hand, d, haft - (3.0 if kind == "axe" else 5.0) * s)
        reach = (3.0 if kind == "axe" else 4.5) * s
        blade = [top, _add(top, edge, reach), _add(low, edge, reach), low]
        parts.polygon(blade, STEEL_DARK if kind == "axe" else (96, 100, 112), bias=0.03)
        parts.line(_add(top, edge, reach), _add(low, edge, reach), STEEL, 1, bias=0.035)
        if kind == "greataxe":
            parts.polygon([top, _add(top, edge, -reach * 0.7), _add(low, edge, -reach * 0.7), low], (96, 100, 112),
                          bias=0.03)


def paint_bow(parts, bow_hand, draw_hand, up, bulge, s, nocked, look):
    up, bulge = _norm(up), _norm(bulge)
    L = 7.0 * s * look.weapon_len
    pts = []
    for i in range(9):
        t = -1.0 + 2.0 * i / 8
        pts.append(_add(_add(bow_hand, up, t * L), bulge, (1.0 - t * t) * 2.2 * s))
    top, bottom = pts[-1], pts[0]
    mid = draw_hand if draw_hand is not None else _add(bow_hand, bulge, -0.5)
    parts.poly_line([top, mid, bottom], STRING, 1, bias=0.01)
    parts.poly_line(pts, WOOD_DARK, 1, bias=0.02)
    if nocked and draw_hand is not None:
        tip = _add(bow_hand, _norm((bow_hand[0] - draw_hand[0], bow_hand[1] - draw_hand[1],
                                    bow_hand[2] - draw_hand[2])), 2.5 * s)
        parts.line(draw_hand, tip, (210, 200, 170), 1, bias=0.05)


def paint_shield(parts, look, centre, facing_dir, s, view):
    toward = view.toward_camera(facing_dir)
    r = {"round": 4.0, "kite": 4.0, "buckler": 2.6}[look.shield] * s
    front = toward > -0.2
    colour = look.shield_colour if front else WOOD_DARK
    if look.shield == "kite":
        side = (0.0, 1.0, 0.0)
        up = (0.0, 0.0, 1.0)
        w = r * max(0.45, abs(toward)) if abs(facing_dir[0]) > 0.5 else r
        pts = [_add(_add(centre, up, r * 1.0), side, -w), _add(_add(centre, up, r * 1.0), side, w),
               _add(_add(centre, up, -r * 0.4), side, w * 0.8), _add(centre, up, -r * 1.7),
               _add(_add(centre, up, -r * 0.4), side, -w * 0.8)]
        # The block of points is flat: foreshorten across the figure when seen from the side.
        if abs(view.toward_camera((0, 1, 0))) > 0.5:
            pts = [(p[0], centre[1] + (p[1] - centre[1]) * 0.45, p[2]) for p in pts]
            pts = [_add(p, facing_dir, 0.0) for p in pts]
        parts.polygon(pts, colour, bias=0.05)
        if front:
            parts.line(_add(centre, up, r * 0.9), _add(centre, up, -r * 1.2), look.shield_trim, 1, bias=0.06)
        return
    rx = r * max(0.5, abs(toward))
    parts.disc(centre, rx, r, colour, bias=0.05)
    if front:
        parts.disc(centre, max(0.5, rx * 0.35), max(0.5, r * 0.35), look.shield_trim, bias=0.06)


# ---------------------------------------------------------------- head


def paint_head(parts, look, centre, hr, s, view):
    skin = look.skin
    gear = look.headgear
    # A raised eye level when facing away would show through hair: faces are only drawn toward the camera.
    def front_pixel(p, colour, bias):
        if view.depth(p) >= view.depth(centre) - 0.2:
            parts.pixel(p, colour, bias=bias)

    if look.ears:
        for side in (-1, 1):
            base = _add(centre, (0.0, side * hr * 0.8, hr * 0.1))
            tip = _add(centre, (-1.5 * s, side * (hr + 4.5 * s), hr * 0.9))
            low = _add(centre, (0.0, side * hr * 0.8, -hr * 0.5))
            parts.polygon([base, tip, low], shade(skin, 0.92), bias=-0.02)
    parts.disc(centre, hr, hr, skin)

    eye_h = 0.2 * hr if gear not in ("great",) else 0.3 * hr
    for side in (-1, 1):
        eye = _add(centre, (hr * 0.85, side * hr * 0.42, eye_h))
        if gear != "great":
            front_pixel(eye, look.eyes, 0.12)
    if look.brow:
        for side in (-1, 1):
            front_pixel(_add(centre, (hr * 0.8, side * hr * 0.42, eye_h + 1.0)), shade(skin, 0.55), 0.11)
    if look.tusks:
        for side in (-1, 1):
            front_pixel(_add(centre, (hr * 0.9, side * hr * 0.35, -hr * 0.55)), (240, 234, 210), 0.13)

    if gear == "hair":
        parts.half_disc(centre, hr + 0.3, look.hair, lift=0.2 * hr, bias=0.1)
        if view.depth(_add(centre, (1, 0, 0))) < view.depth(centre):  # seen from behind: hair covers the head
            parts.disc(_add(centre, (0, 0, -0.3)), hr, hr * 0.9, look.hair, bias=0.09)
    elif gear == "ragged":
        parts.half_disc(centre, hr + 0.2, look.hair, lift=0.35 * hr, bias=0.1)
        if view.depth(_add(centre, (1, 0, 0))) < view.depth(centre):
            parts.disc(_add(centre, (0, 0, -0.3)), hr, hr * 0.8, look.hair, bias=0.09)
    elif gear == "cap":
        parts.half_disc(centre, hr + 0.5, look.metal, lift=0.1 * hr, bias=0.1)
        front_pixel(_add(centre, (hr + 0.2, 0.0, 0.0)), shade(look.metal, 0.7), 0.14)  # nasal bar
    elif gear == "kettle":
        parts.half_disc(centre, hr + 0.4, look.metal, lift=0.25 * hr, bias=0.1)
        parts.disc(_add(centre, (0, 0, 0.25 * hr)), hr + 2.2 * s, 1.0, shade(look.metal, 0.8), bias=0.11)
    elif gear in ("great", "plumed"):
        parts.disc(centre, hr + 0.4, hr + 0.5, look.metal, bias=0.1)
        slit = _add(centre, (hr * 0.9, 0, eye_h))
        if view.depth(slit) >= view.depth(centre) - 0.2:
            parts.line(_add(slit, (0, -hr * 0.6, 0)), _add(slit, (0, hr * 0.6, 0)), (30, 30, 36), 1, bias=0.12)
        if gear == "plumed":
            parts.line(_add(centre, (0, 0, hr)), _add(centre, (-3.0 * s, 0, hr + 3.5 * s)), look.hood, 2,
                       bias=0.13)
    elif gear == "hood":
        parts.disc(_add(centre, (-0.4, 0, 0.3)), hr + 0.8, hr + 0.8, look.hood, bias=0.1)
        face = _add(centre, (hr * 0.55, 0, -0.2))
        if view.depth(face) >= view.depth(centre) - 0.1:
            parts.disc(face, hr * 0.62, hr * 0.62, skin, bias=0.11)
            for side in (-1, 1):
                front_pixel(_add(centre, (hr * 0.95, side * hr * 0.35, 0.0)), look.eyes, 0.15)
    elif gear == "horned":
        parts.half_disc(centre, hr + 0.5, look.metal, lift=0.0, bias=0.1)
        for side in (-1, 1):
            a = _add(centre, (0, side * hr * 0.8, hr * 0.5))
            b = _add(centre, (-0.5 * s, side * (hr + 2.0 * s), hr + 1.5 * s))
            c = _add(centre, (-0.5 * s, side * (hr + 2.5 * s), hr + 4.0 * s))
            parts.poly_line([a, b, c], (236, 226, 196), 1, bias=0.12)


# ---------------------------------------------------------------- body


def paint_humanoid(parts, look, pose, view, mounted_height=None):
    """One frame of a figure. mounted_height seats it (no legs) at that height for a rider."""
    s = look.size
    g = look.girth
    hip_h = 8.0 * s
    sh_h = 15.0 * s
    hr = 3.3 * s * look.head
    sw = 3.6 * s * g     # shoulder half-width
    hw = 1.7 * s * g     # hip half-width
    bd = 1.7 * s * g     # torso half-depth
    limb = 2 if s * g < 1.25 else 3
    base = 0.0
    if mounted_height is not None:
        base = mounted_height - hip_h + 1.0

    bob = pose.get("bob", 0.0)
    lean = pose.get("lean", 0.0)
    hunch = {"upright": 0.0, "hunched": 0.7, "shamble": 1.8}[look.stance] * s
    top_shift = lean + hunch

    # Legs (a rider shows only thighs along the mount's flanks).
    if mounted_height is None:
        for side, (fwd, lift) in ((1, pose["right_foot"]), (-1, pose["left_foot"])):
            hip = (0.0, side * hw, hip_h - bob)
            foot = (fwd, side * hw * 1.05, lift)
            knee = ((hip[0] + foot[0]) * 0.5 + 0.6 * s, side * hw, (hip[2] + foot[2]) * 0.5)
            far = view.depth((0, side, 0)) < view.depth((0, 0, 0))
            col = shade(look.legs, 0.82) if far else look.legs
            parts.poly_line([hip, knee, foot], col, limb)
            parts.line(foot, _add(foot, (0.4 * s, 0, 1.6 * s)), shade(look.boots, 0.85) if far else look.boots,
                       limb, bias=0.01)
    else:
        for side in (-1, 1):
            hip = (0.0, side * hw * 1.6, base + hip_h)
            foot = (1.5 * s, side * hw * 2.6, base + hip_h - 6.0 * s)
            parts.line(hip, foot, look.legs, limb, bias=0.3 if side > 0 else -0.3)
            parts.line(foot, _add(foot, (0.5, 0, -1.0)), look.boots, limb, bias=0.31 if side > 0 else -0.29)

    # Torso, belt and device.
    centre = (top_shift * 0.5, 0.0, base + (hip_h + sh_h) * 0.5 - bob)
    toward = view.toward_camera((1, 0, 0))
    if toward > 0.5:
        torso = look.torso_front
    elif toward < -0.5:
        torso = look.torso_back or shade(look.torso_front, 0.85)
    else:
        torso = look.torso_side or look.torso_front
    parts.box(centre, bd, sw * 0.9, (sh_h - hip_h) * 0.5 + 0.5, torso)
    belt = (top_shift * 0.3, 0.0, base + hip_h + 1.0 * s - bob)
    parts.box(belt, bd + 0.1, sw * 0.85, 0.5, look.belt, bias=0.02)
    if look.stripe and toward > 0.3:
        a = (bd + 0.2 + top_shift * 0.6, 0.0, base + sh_h - 1.0 - bob)
        b = (bd + 0.2 + top_shift * 0.4, 0.0, base + hip_h + 2.0 - bob)
        parts.line(a, b, look.stripe, 2 if s * g >= 1.0 else 1, bias=0.03)
    if look.shoulder_pads:
        for side in (-1, 1):
            parts.disc((top_shift, side * sw, base + sh_h - bob - 0.5), 1.6 * s * g, 1.3 * s * g,
                       look.shoulder_pads, bias=0.06 if side > 0 else -0.06)

    head = (top_shift + 0.3 * s, 0.0, base + sh_h + hr * 0.9 - bob - hunch * 0.5)
    paint_head(parts, look, head, hr, s, view)

    # Arms, hands and what they hold.
    sleeve = look.sleeves or look.skin
    shoulders = {1: (top_shift, sw, base + sh_h - 1.0 - bob), -1: (top_shift, -sw, base + sh_h - 1.0 - bob)}
    hands = {}
    for side, key in ((1, "right_hand"), (-1, "left_hand")):
        hf, hs, hu = pose[key]
        hands[side] = (hf + top_shift, side * hs * sw, hu * s + base - bob)
    for side in (1, -1):
        sh = shoulders[side]
        hand = hands[side]
        elbow = ((sh[0] + hand[0]) * 0.5 - 0.3, (sh[1] + hand[1]) * 0.5 + side * 0.4, (sh[2] + hand[2]) * 0.5)
        parts.poly_line([sh, elbow, hand], sleeve, limb, bias=0.04)
        parts.disc(hand, 1.0, 1.0, look.skin, bias=0.05)

    kind = look.weapon
    tag = pose.get("tag", "")
    if kind == "bow":
        draw_hand = hands[1] if pose.get("draw_hand") else None
        paint_bow(parts, hands[-1], draw_hand, pose.get("bow_up", (0.15, 0, 1)), (1, 0, 0), s,
                  pose.get("nocked", False), look)
    elif kind == "sling":
        stone = pose.get("stone")
        if stone is not None:
            st = _add(hands[1], stone, s)
            parts.line(hands[1], st, (150, 120, 80), 1, bias=0.06)
            parts.disc(st, 1.0, 1.0, (140, 136, 128), bias=0.07)
    elif kind == "claws":
        pass
    else:
        two_handed = kind in ("greatsword", "greataxe")
        grip = hands[1] if not two_handed else _add(hands[1], hands[-1], 1.0)
        if two_handed:
            grip = (grip[0] * 0.5, grip[1] * 0.5, grip[2] * 0.5)
        paint_weapon(parts, look, kind, grip, pose["weapon_dir"], s, tag)
    if look.shield:
        shield_at = _add(hands[-1], (1.2 * s, -0.6 * s, 0.0))
        paint_shield(parts, look, shield_at, (1.0, -0.15, 0.0), s, view)


# ---------------------------------------------------------------- poses
# Hands are (forward, sideways in shoulder half-widths, height in human pixels before the size factor).


def poses(look, anim, i, n):
    w = look.weapon
    zombie = look.stance == "shamble"
    p = {"right_foot": (0.0, 0.0), "left_foot": (0.0, 0.0), "bob": 0.0, "lean": 0.0}
    s = look.size
    if anim == "IDLE":
        p["bob"] = 0.5 if i >= n // 2 else 0.0
    elif anim == "WALK":
        ph = 2 * math.pi * i / n
        stride = (2.2 if not zombie else 1.6) * s
        p["right_foot"] = (stride * math.sin(ph), max(0.0, math.cos(ph)) * 1.4)
        p["left_foot"] = (-stride * math.sin(ph), max(0.0, -math.cos(ph)) * 1.4)
        p["bob"] = 0.8 * abs(math.sin(ph))
        if zombie:
            p["lean"] = 0.8 * math.sin(ph)
    elif anim == "ATTACK":
        p["right_foot"] = (1.5 * s if i == 2 else 0.5 * s, 0.0)
        p["left_foot"] = (-1.0 * s, 0.0)
        p["lean"] = [0.0, -0.5, 1.2, 0.8][i]

    swing = math.sin(2 * math.pi * i / n) if anim == "WALK" else 0.0
    rest_r = (0.8 + 0.9 * swing, 1.05, 8.0)
    rest_l = (0.8 - 0.9 * swing, 1.05, 8.0)
    p["right_hand"], p["left_hand"] = rest_r, rest_l

    if zombie:
        reach = [(5.5, 0.7, 13.0), (4.5, 0.8, 16.0), (7.0, 0.6, 11.0), (6.5, 0.6, 9.0)]
        if anim == "ATTACK":
            p["right_hand"] = reach[i]
            p["left_hand"] = (reach[i][0] - 0.5, reach[i][1], reach[i][2] + 0.5)
        else:
            sway = 0.6 * swing
            p["right_hand"] = (5.5 + sway, 0.65, 12.5)
            p["left_hand"] = (5.0 - sway, 0.65, 12.0)
        p["weapon_dir"] = (1, 0, 0)
        return p

    if w in ("sword", "axe", "club", "blade"):
        if anim == "ATTACK":
            p["right_hand"] = [(-1.0, 1.0, 17.0), (1.0, 0.8, 19.0), (5.0, 0.5, 12.0), (4.0, 0.5, 9.0)][i]
            p["weapon_dir"] = [(-0.6, 0.1, 0.8), (0.3, 0.0, 1.0), (1.0, -0.2, -0.2), (0.6, -0.3, -0.8)][i]
        else:
            p["right_hand"] = (2.0 + 0.4 * swing, 1.1, 9.0)
            p["weapon_dir"] = (0.35, 0.1, 1.0) if w != "club" else (0.5, 0.1, 0.8)
        if look.shield:
            p["left_hand"] = (2.5, 0.7, 10.5) if anim != "ATTACK" else (3.0, 0.6, 11.0)
    elif w in ("spear",):
        if anim == "ATTACK":
            p["right_hand"] = [(-1.5, 0.8, 12.0), (-2.5, 0.8, 12.5), (5.0, 0.6, 12.0), (3.0, 0.7, 11.5)][i]
            p["weapon_dir"] = [(1, 0, 0.25), (1, 0, 0.2), (1, 0, 0.05), (1, 0, 0.1)][i]
        else:
            p["right_hand"] = (1.5, 1.05, 10.0)
            p["weapon_dir"] = (0.08, 0.0, 1.0)
        if look.shield:
            p["left_hand"] = (2.5, 0.7, 10.5)
    elif w in ("greatsword", "greataxe"):
        if anim == "ATTACK":
            h = [(-1.0, 0.3, 18.0), (0.5, 0.2, 20.0), (5.0, 0.1, 13.0), (5.0, -0.1, 8.0)][i]
            p["weapon_dir"] = [(-0.7, 0.0, 0.7), (0.2, 0.0, 1.0), (1.0, 0.0, -0.3), (0.5, -0.2, -1.0)][i]
        else:
            h = (2.5 + 0.3 * swing, 0.3, 9.5)
            p["weapon_dir"] = (0.45, 0.35, 1.0)
        p["right_hand"] = h
        p["left_hand"] = (h[0] - 0.3, -h[1] + 0.2, h[2] - 1.2)
    elif w == "lance":
        if anim == "ATTACK":
            p["right_hand"] = [(0.0, 1.0, 13.0), (-1.0, 1.0, 13.0), (4.0, 0.8, 12.5), (2.5, 0.9, 12.5)][i]
            p["weapon_dir"] = [(1, 0, 0.6), (1, 0, 0.15), (1, 0, 0.05), (1, 0, 0.12)][i]
            p["tag"] = "strike" if i >= 1 else ""
        else:
            p["right_hand"] = (1.5, 1.1, 11.0)
            p["weapon_dir"] = (0.12, 0.0, 1.0)
        p["left_hand"] = (2.5, 0.7, 11.0)
    elif w == "bow":
        p["bow_up"] = (0.15, 0.0, 1.0)
        if anim == "ATTACK":
            bow_hand = [(4.0, 0.3, 14.0), (6.0, 0.2, 14.5), (6.5, 0.2, 14.5), (6.0, 0.2, 14.0)][i]
            draw = [(3.0, 0.3, 14.0), (1.0, 0.5, 14.5), (-0.5, 0.6, 14.5), (0.5, 0.9, 13.5)][i]
            p["left_hand"] = bow_hand
            p["right_hand"] = draw
            p["draw_hand"] = i != 3
            p["nocked"] = i in (1, 2)
        else:
            p["left_hand"] = (1.5, 1.1, 9.0)
    elif w == "sling":
        if anim == "ATTACK":
            ang = [0.0, 2.1, 4.2, 0.0][i]
            p["right_hand"] = [(0.0, 0.6, 21.0), (0.0, 0.6, 21.0), (0.0, 0.6, 21.0), (5.0, 0.6, 15.0)][i]
            p["stone"] = None if i == 3 else (4.0 * math.cos(ang), 4.0 * math.sin(ang), 0.5)
        else:
            p["right_hand"] = (1.0 + 0.4 * swing, 1.1, 8.5)
            p["stone"] = (0.3, 0.2, -3.0)
    return p
