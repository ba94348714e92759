"""Four-legged figures: wolves, bears and the knights' horses.

The body is a row of discs along the spine, so it reads as a long flank in profile and as a round rump or
chest from the front and back. Poses are gaits (walk cycles), a rear-up swipe for bears, a lunge for wolves
and a charge for horses.

Sections: look | body | poses
"""
import math
from dataclasses import dataclass

from .pixel import shade


@dataclass
class BeastLook:
    body_len: float = 6.0       # half-length of the spine
    body_r: float = 3.0         # flank radius (profile height of the body)
    body_w: float = 3.0         # half-width seen from the front
    height: float = 6.0         # spine height above the ground
    leg_w: int = 2
    head_r: float = 2.5
    head_fwd: float = 2.0       # head centre ahead of the spine's front end
    head_up: float = 1.5
    snout: float = 2.0          # snout length
    snout_r: float = 1.2
    ear: float = 2.0
    tail: float = 3.0
    tail_w: int = 2
    tail_up: float = 1.0
    neck: float = 0.0           # a neck (horses) raises and pushes the head forward
    fur: tuple = (120, 120, 126)
    belly: tuple = (170, 168, 160)
    dark: tuple = (60, 58, 64)
    muzzle: tuple = (150, 146, 140)
    eyes: tuple = (240, 200, 60)
    mane: tuple = None
    blanket: tuple = None       # a caparison over the back (horses)
    blanket_trim: tuple = None
    hooves: tuple = None
    back: tuple = None          # a darker saddle along the spine (wolves)
    hump: float = 0.0           # a raised shoulder hump (bears)


def _add(a, b, k=1.0):
    return (a[0] + b[0] * k, a[1] + b[1] * k, a[2] + b[2] * k)


def _pitch(p, pivot_fwd, pivot_up, angle):
    """Rotates a body point in the fore-and-aft vertical plane (rearing up is a positive angle)."""
    f, r, u = p
    df, du = f - pivot_fwd, u - pivot_up
    c, s = math.cos(angle), math.sin(angle)
    return (pivot_fwd + df * c - du * s, r, pivot_up + df * s + du * c)


def paint_beast(parts, look, pose, view):
    L, R, W, H = look.body_len, look.body_r, look.body_w, look.height
    shift = pose.get("shift", 0.0)
    bob = pose.get("bob", 0.0)
    rear = pose.get("rear", 0.0)
    mouth = pose.get("mouth", False)

    def tf(p):
        p = (p[0] + shift, p[1], p[2] - bob)
        if rear:
            p = _pitch(p, -L + shift, 0.0, rear)
        return p

    toward = abs(view.toward_camera((1, 0, 0)))
    rx = R + (W - R) * toward

    # Legs: hind pair at the back, fore pair at the front; far legs darker.
    legs = pose["legs"]  # [(fwd offset, lift)] for fore-right, fore-left, hind-right, hind-left
    anchors = [(L - 1.0, 1), (L - 1.0, -1), (-L + 1.0, 1), (-L + 1.0, -1)]
    for (base_f, side), (off, lift) in zip(anchors, legs):
        top = tf((base_f, side * W * 0.55, H - R * 0.2))
        foot = (base_f + off + shift, side * W * 0.6, lift)
        if base_f > 0 and rear:
            foot = tf((base_f + off, side * W * 0.6, lift + bob))  # fore legs rise with the chest
        far = view.depth((0, side, 0)) < view.depth((0, 0, 0))
        col = shade(look.fur, 0.72) if far else shade(look.fur, 0.9)
        knee = ((top[0] + foot[0]) * 0.5 + (0.6 if base_f < 0 else -0.3), top[1], (top[2] + foot[2]) * 0.5)
        parts.poly_line([top, knee, foot], col, look.leg_w)
        if look.hooves:
            parts.line(foot, _add(foot, (0, 0, 1.0)), look.hooves, look.leg_w, bias=0.01)

    # Tail.
    if look.tail > 0:
        root = tf((-L, 0.0, H + look.tail_up * 0.5))
        tip = tf((-L - look.tail, 0.0, H + look.tail_up - pose.get("tail_drop", 0.0)))
        parts.line(root, tip, shade(look.fur, 0.85) if look.mane is None else look.mane, look.tail_w, bias=-0.02)

    # Body: discs along the spine; belly tone on the lower half in profile.
    steps = max(3, int(L * 1.5))
    for k in range(steps + 1):
        f = -L + 2 * L * k / steps
        c = tf((f, 0.0, H))
        parts.disc(c, rx, R, look.fur)
        if toward < 0.5:
            parts.disc(tf((f, 0.0, H - R * 0.45)), rx * 0.8, R * 0.55, look.belly, bias=0.01)
    if look.back:
        for k in range(steps + 1):
            f = -L * 0.8 + 1.6 * L * k / steps
            parts.disc(tf((f, 0.0, H + R * 0.35)), rx * 0.7, R * 0.6, look.back, bias=0.015)
    if look.hump:
        parts.disc(tf((L * 0.45, 0.0, H + look.hump)), rx * 0.9, R * 0.8, look.fur, bias=0.005)
    if look.blanket:
        for k in range(steps + 1):
            f = -L * 0.7 + 1.4 * L * k / steps
            parts.disc(tf((f, 0.0, H + R * 0.3)), rx * 0.95, R * 0.8, look.blanket, bias=0.02)
        if look.blanket_trim:
            parts.line(tf((-L * 0.7, 0, H - R * 0.35)), tf((L * 0.7, 0, H - R * 0.35)), look.blanket_trim, 1,
                       bias=0.03)

    # Neck, head, snout, ears and eyes.
    head = (L + look.head_fwd, 0.0, H + look.head_up + pose.get("head_dip", 0.0))
    if look.neck:
        chest = tf((L * 0.8, 0.0, H + R * 0.3))
        head = (L + look.head_fwd + look.neck * 0.5, 0.0, H + look.head_up + look.neck + pose.get("head_dip", 0.0))
        parts.line(chest, tf(_add(head, (-1.0, 0, -1.0))), look.fur, int(R * 1.2), bias=0.02)
        if look.mane:
            parts.line(tf((L * 0.6, 0, H + R)), tf(_add(head, (-1.5, 0, 1.0))), look.mane, 2, bias=0.015)
    head = tf(head)
    # A dark ring keeps the head apart from the body behind it when the beast faces the camera.
    parts.disc(head, look.head_r + 1.0, look.head_r + 1.0, look.dark, bias=0.045)
    parts.disc(head, look.head_r, look.head_r, look.fur, bias=0.05)
    tip = _add(head, (look.snout, 0.0, -look.head_r * 0.35))
    parts.disc(_add(head, (look.snout * 0.6, 0.0, -look.head_r * 0.35)), look.snout_r * (1 + 0.3 * toward),
               look.snout_r, look.muzzle, bias=0.06)
    parts.pixel(tip, look.dark, bias=0.07)
    if mouth:
        parts.line(_add(tip, (-0.5, 0, -1.0)), _add(head, (look.snout * 0.2, 0, -look.head_r * 0.8)),
                   (150, 30, 30), 1, bias=0.08)
    for side in (-1, 1):
        base = _add(head, (-0.6, side * look.head_r * 0.55, look.head_r * 0.6))
        ear_tip = _add(head, (-1.0, side * look.head_r * 0.8, look.head_r * 0.6 + look.ear))
        parts.polygon([base, ear_tip, _add(base, (-1.0, 0.0, 0.0))], shade(look.fur, 0.8), bias=0.04)
        eye = _add(head, (look.head_r * 0.55, side * look.head_r * 0.5, look.head_r * 0.25))
        if view.depth(eye) >= view.depth(head) - 0.2:
            parts.pixel(eye, look.eyes, bias=0.09)


def beast_poses(anim, i, n, kind):
    p = {"legs": [(0.0, 0.0)] * 4}
    if anim == "IDLE":
        p["bob"] = 0.5 if i >= n // 2 else 0.0
        p["tail_drop"] = 0.5 if i >= n // 2 else 0.0
    elif anim == "WALK":
        ph = 2 * math.pi * i / n
        a = 1.8 * math.sin(ph)
        b = 1.8 * math.sin(ph + math.pi)
        la = max(0.0, math.cos(ph)) * 1.2
        lb = max(0.0, -math.cos(ph)) * 1.2
        # Diagonal pairs move together (a trot): fore-right with hind-left.
        p["legs"] = [(a, la), (b, lb), (b, lb), (a, la)]
        p["bob"] = 0.6 * abs(math.sin(ph))
    elif anim == "ATTACK":
        if kind == "bear":
            p["rear"] = [0.45, 0.75, 0.1, 0.25][i]
            p["legs"] = [(2.0, 0.0), (1.5, 0.0), (0.0, 0.0), (0.0, 0.0)] if i == 2 else [(1.0, 1.0)] * 2 + [
                (0.0, 0.0)] * 2
            p["mouth"] = i in (1, 2)
        elif kind == "wolf":
            p["shift"] = [-0.5, 1.0, 3.0, 1.5][i]
            p["head_dip"] = [-0.5, -1.0, -1.5, -0.5][i]
            p["legs"] = [(-1.0, 0.0), (-1.0, 0.0), (1.0, 0.0), (1.0, 0.0)] if i < 2 else [
                (2.5, 1.5), (2.0, 1.0), (-2.5, 0.0), (-2.0, 0.0)]
            p["mouth"] = i in (1, 2)
        else:  # horse: a rearing half-step with the rider's strike
            p["rear"] = [0.15, 0.3, 0.05, 0.0][i]
            p["legs"] = [(1.5, 1.5), (1.0, 1.0), (0.0, 0.0), (0.0, 0.0)] if i < 2 else [(0.5, 0.0)] * 4
    return p
