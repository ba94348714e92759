"""The agent looks of the module: one per division, each a painter over the shared figure kits.

Humans wear cloth and steel in blues, reds and greens; goblins are small, green, big-eared and hunched;
orcs are broad, olive, tusked and in dark iron; the dead shamble with arms out; beasts go on four legs;
knights ride.
"""
from .humanoid import HumanoidLook, paint_humanoid, poses
from .pixel import Parts
from .quadruped import BeastLook, beast_poses, paint_beast
from .sheets import ROLL_TOWARD, Look

OUTLINE = (22, 18, 26)
HUMAN_CELL, HUMAN_GROUND = (48, 48), (24, 36)
MOUNT_CELL, MOUNT_GROUND = (56, 56), (28, 44)

HUMAN_SKIN = (228, 176, 136)
GOBLIN_SKIN = (122, 168, 70)
ORC_SKIN = (108, 134, 82)
DEAD_SKIN = (152, 170, 134)


def humanoid(name, look, outline=OUTLINE):
    def painter(parts, view, anim, i, n, dying=False):
        paint_humanoid(parts, look, poses(look, anim, i, n), view)
    return Look(name, HUMAN_CELL, HUMAN_GROUND, painter, outline, height_px=22 * look.size, thumb_padding=None)


def beast(name, look, kind):
    def painter(parts, view, anim, i, n, dying=False):
        paint_beast(parts, look, beast_poses(anim, i, n, kind), view)
    return Look(name, HUMAN_CELL, HUMAN_GROUND, painter, OUTLINE, height_px=look.body_len * 2.2,
                thumb_padding=None, fall_slide=0.0, fall_toward=ROLL_TOWARD,
                squash=0.75)


def rider(name, horse, man):
    """A mounted figure: the horse is painted first, its rider over it."""
    seat = horse.height + horse.body_r * 0.7

    def painter(parts, view, anim, i, n, dying=False):
        paint_beast(parts, horse, beast_poses(anim, i, n, "horse"), view)
        top = Parts(view)
        pose = poses(man, anim if anim != "WALK" else "IDLE", i if anim != "WALK" else 0,
                     n if anim != "WALK" else 8)
        pose["bob"] = beast_poses(anim, i, n, "horse").get("bob", 0.0)
        paint_humanoid(top, man, pose, view, mounted_height=seat)
        for depth, order, painter_fn in top.items:
            parts.items.append((depth + 1000.0, order, painter_fn))
    # The fallen horse is drawn back over the spot its rider held, not a body's length beside it.
    return Look(name, MOUNT_CELL, MOUNT_GROUND, painter, OUTLINE, height_px=30, thumb_padding=None, fall_slide=0.3,
                fall_toward=ROLL_TOWARD, squash=0.6)


def all_looks():
    looks = {}

    looks["human_swordsman"] = humanoid("human_swordsman", HumanoidLook(
        skin=HUMAN_SKIN, torso_front=(86, 118, 178), torso_side=(80, 108, 166), belt=(96, 64, 36),
        sleeves=(132, 96, 60), legs=(104, 86, 62), headgear="hair", hair=(104, 66, 34),
        weapon="sword", shield="round", shield_colour=(130, 86, 46), shield_trim=(206, 190, 130)))

    looks["swordsman"] = humanoid("swordsman", HumanoidLook(
        skin=HUMAN_SKIN, torso_front=(44, 70, 156), torso_back=(40, 62, 140), stripe=(232, 224, 200),
        sleeves=(156, 162, 172), legs=(132, 138, 150), boots=(70, 70, 78), headgear="cap",
        weapon="sword", shield="kite", shield_colour=(44, 70, 156), shield_trim=(232, 224, 200)))

    looks["human_spearman"] = humanoid("human_spearman", HumanoidLook(
        skin=HUMAN_SKIN, torso_front=(156, 46, 42), torso_side=(140, 40, 38), belt=(80, 52, 30),
        sleeves=(170, 120, 80), legs=(96, 78, 58), headgear="kettle", metal=(168, 172, 180),
        weapon="spear", shield="round", shield_colour=(170, 44, 38), shield_trim=(226, 192, 86)))

    looks["human_two_handed"] = humanoid("human_two_handed", HumanoidLook(
        skin=HUMAN_SKIN, girth=1.08, torso_front=(104, 108, 122), stripe=(226, 186, 56), belt=(50, 40, 30),
        sleeves=(126, 130, 142), legs=(70, 70, 80), boots=(40, 38, 44), headgear="great", metal=(176, 180, 192),
        weapon="greatsword"))

    looks["human_archers"] = humanoid("human_archers", HumanoidLook(
        skin=HUMAN_SKIN, torso_front=(124, 98, 62), torso_side=(112, 88, 56), belt=(70, 46, 28),
        sleeves=(84, 126, 64), legs=(84, 100, 60), headgear="hood", hood=(66, 116, 56), weapon="bow"))

    looks["guard_archers"] = humanoid("guard_archers", HumanoidLook(
        skin=HUMAN_SKIN, torso_front=(170, 40, 40), torso_back=(150, 36, 36), stripe=(228, 184, 60),
        belt=(60, 40, 26), sleeves=(150, 156, 166), legs=(60, 56, 62), headgear="kettle", metal=(186, 190, 198),
        weapon="bow", weapon_len=1.15))

    looks["knight"] = rider("knight", BeastLook(
        body_len=7.0, body_r=3.6, body_w=4.2, height=10.0, leg_w=2, head_r=2.2, head_fwd=1.5, head_up=2.0,
        snout=3.0, snout_r=1.5, ear=1.5, tail=4.0, tail_w=2, tail_up=-2.0, neck=5.0,
        fur=(226, 222, 212), belly=(206, 202, 192), dark=(40, 36, 40), muzzle=(196, 186, 176), eyes=(30, 26, 30),
        mane=(150, 140, 130), blanket=(40, 62, 156), blanket_trim=(230, 190, 70), hooves=(60, 52, 48)),
        HumanoidLook(skin=HUMAN_SKIN, torso_front=(180, 186, 198), stripe=(40, 62, 156), sleeves=(170, 176, 188),
                     legs=(160, 166, 178), boots=(110, 114, 124), headgear="plumed", metal=(200, 204, 214),
                     hood=(200, 40, 40), weapon="lance", pennant=(240, 236, 224), shield="kite",
                     shield_colour=(40, 62, 156), shield_trim=(230, 190, 70)))

    looks["goblin"] = humanoid("goblin", HumanoidLook(
        size=0.72, head=1.35, skin=GOBLIN_SKIN, torso_front=(98, 72, 112), torso_side=(88, 64, 100),
        belt=(70, 50, 30), legs=(84, 68, 48), boots=(50, 38, 28), headgear="bald", ears=True,
        eyes=(210, 40, 30), weapon="blade", stance="hunched"))

    looks["goblin_slingers"] = humanoid("goblin_slingers", HumanoidLook(
        size=0.72, head=1.35, skin=GOBLIN_SKIN, torso_front=(150, 124, 74), torso_side=(136, 112, 66),
        belt=(80, 56, 34), legs=(92, 76, 54), boots=(56, 42, 30), headgear="cap", metal=(120, 86, 52),
        ears=True, eyes=(210, 40, 30), weapon="sling", stance="hunched"))

    looks["orc"] = humanoid("orc", HumanoidLook(
        size=1.06, girth=1.25, head=1.12, skin=ORC_SKIN, torso_front=(128, 96, 62), torso_side=(116, 86, 56),
        belt=(64, 44, 28), sleeves=ORC_SKIN, legs=(90, 72, 52), boots=(56, 42, 30), headgear="ragged",
        hair=(34, 30, 30), brow=True, tusks=True, eyes=(220, 60, 30), weapon="club", stance="hunched"))

    looks["orc_soldier_unarmored"] = humanoid("orc_soldier_unarmored", HumanoidLook(
        size=1.06, girth=1.25, head=1.12, skin=ORC_SKIN, torso_front=(116, 144, 88), torso_side=(104, 130, 80),
        belt=(120, 36, 32), sleeves=ORC_SKIN, legs=(72, 60, 50), boots=(46, 36, 30), headgear="bald",
        brow=True, tusks=True, eyes=(220, 60, 30), weapon="blade", weapon_len=1.4, stance="hunched"))

    looks["orc_soldier"] = humanoid("orc_soldier", HumanoidLook(
        size=1.08, girth=1.28, head=1.1, skin=ORC_SKIN, torso_front=(72, 74, 88), stripe=(150, 34, 30),
        belt=(40, 32, 28), sleeves=(86, 88, 100), legs=(60, 56, 60), boots=(36, 32, 34), headgear="cap",
        metal=(96, 98, 110), brow=True, tusks=True, eyes=(220, 60, 30), weapon="axe", shield="round",
        shield_colour=(44, 40, 44), shield_trim=(160, 36, 30), shoulder_pads=(96, 98, 110), stance="hunched"))

    looks["orc_archer"] = humanoid("orc_archer", HumanoidLook(
        size=1.04, girth=1.18, head=1.1, skin=ORC_SKIN, torso_front=(104, 82, 58), torso_side=(94, 74, 52),
        belt=(60, 40, 26), sleeves=ORC_SKIN, legs=(76, 62, 50), headgear="hood", hood=(112, 40, 36),
        brow=True, tusks=True, eyes=(220, 60, 30), weapon="bow", weapon_len=1.1, stance="hunched"))

    looks["orc_champion"] = humanoid("orc_champion", HumanoidLook(
        size=1.24, girth=1.36, head=1.05, skin=ORC_SKIN, torso_front=(50, 50, 62), stripe=(170, 30, 28),
        belt=(30, 26, 26), sleeves=(64, 64, 76), legs=(44, 42, 50), boots=(28, 26, 30), headgear="horned",
        metal=(70, 70, 84), brow=True, tusks=True, eyes=(240, 80, 30), weapon="greataxe",
        shoulder_pads=(150, 30, 28), stance="hunched"))

    looks["zombie"] = humanoid("zombie", HumanoidLook(
        skin=DEAD_SKIN, torso_front=(112, 106, 92), torso_side=(100, 96, 84), torso_back=(96, 90, 80),
        belt=(60, 52, 44), sleeves=(112, 106, 92), legs=(74, 70, 66), boots=(50, 46, 44), headgear="ragged",
        hair=(62, 58, 50), eyes=(170, 30, 30), brow=True, weapon="claws", stance="shamble"),
        outline=(20, 28, 20))

    looks["wolfs"] = beast("wolfs", BeastLook(
        body_len=5.0, body_r=2.3, body_w=3.2, height=5.6, leg_w=2, head_r=2.1, head_fwd=1.6, head_up=0.6,
        snout=3.2, snout_r=1.0, ear=1.6, tail=4.5, tail_w=2, tail_up=-3.0,
        fur=(128, 128, 136), belly=(190, 188, 180), dark=(36, 34, 40), muzzle=(170, 168, 162),
        eyes=(246, 206, 60), back=(88, 86, 96)), "wolf")

    looks["bears"] = beast("bears", BeastLook(
        body_len=6.5, body_r=4.2, body_w=5.6, height=6.5, leg_w=3, head_r=3.0, head_fwd=2.4, head_up=-0.6,
        snout=2.4, snout_r=1.6, ear=1.2, tail=1.2, tail_w=2, tail_up=0.0,
        fur=(112, 74, 44), belly=(134, 94, 58), dark=(30, 22, 18), muzzle=(156, 118, 80),
        eyes=(20, 16, 14), hump=2.2), "bear")

    return looks
