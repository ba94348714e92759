"""The module's soldiers: weapons, projectiles, agents and divisions, with the numbers that balance them.

Times are in ticks (30 a second). A melee weapon strikes every speed + cooldown ticks; both stay under 30
together so a fight never stalls out between two swings, and speed is a multiple of 4 so the four attack
frames each last a whole number of ticks. Projectile damage is weight x projectile speed.
"""

# Melee weapons: speed, cooldown (ticks), range (world units), damage.
MELEE = {
    "sword":        (8, 12, 1.0, 10),
    "longsword":    (8, 12, 1.1, 12),
    "spear":        (8, 14, 1.5, 9),
    "greatsword":   (12, 14, 1.3, 19),
    "lance":        (8, 12, 1.3, 16),
    "knife":        (8, 10, 0.9, 6),
    "goblin_blade": (8, 10, 0.9, 7),
    "club":         (12, 12, 1.0, 12),
    "cleaver":      (8, 14, 1.0, 12),
    "orc_axe":      (8, 14, 1.0, 13),
    "great_axe":    (12, 16, 1.3, 24),
    "wolf_bite":    (8, 8, 1.0, 9),
    "bear_claws":   (12, 12, 1.2, 22),
    "zombie_claws": (12, 14, 0.9, 9),
}

# Projectiles: texture, drawn size (x, y), weight, pierce, draw_landed.
PROJECTILES = {
    "arrow":       ("res/textures/arrow.png", (1.0, 1.0), 0.75, False, True),
    "sling_stone": ("res/textures/sling_stone.png", (0.5, 0.5), 0.8, False, False),
}

# Ranged weapons: speed, cooldown, range, accuracy, projectile, projectile speed, ammo.
RANGED = {
    "longbow":  (16, 48, 40.0, 2.0, "arrow", 24.0, 40),
    "shortbow": (12, 42, 32.0, 2.5, "arrow", 22.0, 40),
    "orc_bow":  (16, 50, 30.0, 3.0, "arrow", 20.0, 30),
    "sling":    (12, 40, 24.0, 2.5, "sling_stone", 18.0, 60),
}

# Agents: hp, mass, collider radius, max speed, slowing distance, melee weapon, ranged weapon or None.
# A collider radius stays at 0.38 or below: soldiers on the march look for enemies within 0.8, so two
# touching bodies must still fall inside that reach.
AGENTS = {
    "human_swordsman":       (100, 1.0, 0.30, 1.7, 1.0, "sword", None),
    "swordsman":             (140, 1.2, 0.32, 1.5, 1.0, "longsword", None),
    "human_spearman":        (110, 1.0, 0.30, 1.6, 1.0, "spear", None),
    "human_two_handed":      (130, 1.1, 0.32, 1.6, 1.0, "greatsword", None),
    "human_archers":         (80, 0.9, 0.30, 1.8, 1.0, "knife", "shortbow"),
    "guard_archers":         (100, 1.0, 0.30, 1.6, 1.0, "sword", "longbow"),
    "knight":                (240, 3.0, 0.38, 2.6, 2.0, "lance", None),
    "goblin":                (60, 0.7, 0.26, 2.0, 0.8, "goblin_blade", None),
    "goblin_slingers":       (50, 0.7, 0.26, 2.0, 0.8, "knife", "sling"),
    "orc":                   (130, 1.3, 0.34, 1.6, 1.0, "club", None),
    "orc_soldier_unarmored": (110, 1.2, 0.34, 1.8, 1.0, "cleaver", None),
    "orc_soldier":           (160, 1.4, 0.35, 1.5, 1.0, "orc_axe", None),
    "orc_archer":            (100, 1.2, 0.33, 1.6, 1.0, "cleaver", "orc_bow"),
    "orc_champion":          (280, 2.0, 0.38, 1.5, 1.2, "great_axe", None),
    "zombie":                (120, 1.0, 0.30, 0.9, 0.8, "zombie_claws", None),
    "wolfs":                 (90, 0.9, 0.32, 2.8, 1.5, "wolf_bite", None),
    "bears":                 (320, 3.0, 0.38, 2.2, 1.5, "bear_claws", None),
}

# Divisions (by file name, all 17 the debug battles name): display name, type, size, separation, max files.
DIVISIONS = {
    "bears":                 ("Bears", "INFANTRY", 20, 1.8, 10),
    "goblin_slingers":       ("Goblin Slingers", "ARCHERS", 80, 1.1, 20),
    "goblin":                ("Goblins", "INFANTRY", 120, 0.9, 30),
    "guard_archers":         ("Guard Archers", "ARCHERS", 50, 1.2, 17),
    "human_archers":         ("Archers", "ARCHERS", 60, 1.2, 20),
    "human_spearman":        ("Spearmen", "INFANTRY", 90, 1.0, 30),
    "human_swordsman":       ("Militia Swordsmen", "INFANTRY", 80, 1.0, 20),
    "human_two_handed":      ("Greatswords", "INFANTRY", 50, 1.2, 17),
    "knight":                ("Knights", "INFANTRY", 30, 1.6, 15),
    "orc_archer":            ("Orc Archers", "ARCHERS", 50, 1.2, 17),
    "orc_champion":          ("Orc Champions", "INFANTRY", 20, 1.4, 10),
    "orc_soldier_unarmored": ("Orc Brawlers", "INFANTRY", 70, 1.1, 20),
    "orc_soldier":           ("Orc Soldiers", "INFANTRY", 60, 1.1, 20),
    "orc":                   ("Orc Warband", "INFANTRY", 70, 1.1, 20),
    "swordsman":             ("Men-at-Arms", "INFANTRY", 60, 1.0, 20),
    "wolfs":                 ("Wolves", "INFANTRY", 60, 1.3, 20),
    "zombie":                ("Zombies", "INFANTRY", 100, 1.0, 25),
}


def melee_dps(weapon):
    speed, cooldown, _, damage = MELEE[weapon]
    return damage * 30.0 / (speed + cooldown)


def balance_table():
    """Per division: soldiers, total hit points, melee damage a second if every soldier swings, and the
    'strength' (total hp x total dps), a rough measure of what it takes to beat it toe to toe."""
    rows = []
    for key, (name, kind, size, _, _) in DIVISIONS.items():
        hp, _, _, speed, _, melee, ranged = AGENTS[key]
        dps = melee_dps(melee)
        ranged_dps = 0.0
        if ranged:
            r_speed, r_cool, rng, _, proj, p_speed, _ = RANGED[ranged]
            # About one shot in five lands on somebody; the one-in-five draw adds 5 ticks on average.
            ranged_dps = 0.2 * PROJECTILES[proj][2] * p_speed * 30.0 / (r_speed + r_cool + 5)
        rows.append((key, name, kind, size, hp * size, dps * size, ranged_dps * size,
                     (hp * size) * (max(dps, ranged_dps) * size) / 1e6, speed))
    return rows
