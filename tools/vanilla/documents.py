"""The module's JSON documents, built as plain dictionaries.

Every path inside a document is relative to the module directory, with "/" separators, and records name
each other by their file's path (for example Items/Projectiles/arrow.json).
"""
from . import roster

MODULE_INFO = {"module_name": "Vanilla", "module_version": "1.0.0", "game_target_version": "0.1.0"}

FOREST = {
    "name": "Forest",
    "origin": {"x": 0.0, "y": 0.0},
    "width": 1000,
    "height": 1000,
    "decoration_tile_cnt": 60000,
    "decoration_object_cnt": 30000,
    "obstacle_cnt": 15000,
    "perlin_noise": {"seed": 7, "octaves": 4, "frequency": 0.04},
    "tilesets": {
        "tiles": {"sheet": "res/tilesets/forest_tiles.png", "cols": 4, "rows": 2},
        "tile_decorations": {"sheet": "res/tilesets/forest_tile_decorations.png", "cols": 4, "rows": 2},
        "object_decorations": {"sheet": "res/tilesets/forest_object_decorations.png", "cols": 4, "rows": 2},
        "obstacles": {"sheet": "res/tilesets/forest_obstacles.png", "cols": 4, "rows": 2},
    },
}

WHITE_SHEET = {
    "sheet": "res/textures/white.png",
    "cols": 1,
    "rows": 1,
    "animations": {a: {d: {"start": 0, "length": 1} for d in ("RIGHT", "LEFT", "DOWN", "UP")}
                   for a in ("IDLE", "WALK", "ATTACK", "DIE")},
}


def sprite_sheet_path(key):
    return f"res/sprites/{key}.png"


def march_sound(key):
    return f"Audio/Effects/{key}_march.flac"


def combat_sound(key):
    return f"Audio/Effects/{key}_combat.flac"


def projectile_documents():
    return {f"Items/Projectiles/{k}.json": {
        "name": k.replace("_", " ").title(), "texture": tex, "scale": {"x": sx, "y": sy}, "weight": weight,
        "pierce": pierce, "draw_landed": landed}
        for k, (tex, (sx, sy), weight, pierce, landed) in roster.PROJECTILES.items()}


def melee_documents():
    return {f"Items/MeleeWeapons/{k}.json": {"speed": s, "cooldown": c, "range": r, "damage": d}
            for k, (s, c, r, d) in roster.MELEE.items()}


def ranged_documents():
    return {f"Items/RangedWeapons/{k}.json": {
        "speed": s, "cooldown": c, "range": r, "accuracy": acc, "projectile": f"Items/Projectiles/{proj}.json",
        "projectile_speed": ps, "ammo": ammo}
        for k, (s, c, r, acc, proj, ps, ammo) in roster.RANGED.items()}


def agent_documents(looks):
    docs = {}
    for key, (hp, mass, radius, speed, slowing, melee, ranged) in roster.AGENTS.items():
        look = looks[key]
        components = {
            "position": {"x": 0.0, "y": 0.0, "z": 0.0},
            "physics": {"mass": mass},
            "circle_collider": {"radius": radius},
            "health": {"hp": hp},
            "movement": {"max_speed": speed, "slowing_distance": slowing},
            "melee_weapon": f"Items/MeleeWeapons/{melee}.json",
        }
        if ranged:
            components["ranged_weapon"] = f"Items/RangedWeapons/{ranged}.json"
        components["sprite"] = {"sheet": f"SpriteSheets/{key}.json", "offset": look.offset(),
                                "animation_speed": 4, "scale": look.scale()}
        docs[f"Agents/{key}.json"] = {"components": components}
    return docs


def division_documents():
    return {f"Divisions/{k}.json": {
        "name": name, "type": kind, "size": size, "separation": sep, "max_files": files,
        "agent": f"Agents/{k}.json", "sounds": {"march": march_sound(k), "combat": combat_sound(k)}}
        for k, (name, kind, size, sep, files) in roster.DIVISIONS.items()}


MENU_TRACKS = ["Audio/Music/hearth_and_banner.mp3", "Audio/Music/the_long_road.mp3"]
BATTLE_TRACKS = ["Audio/Music/steel_at_dawn.mp3", "Audio/Music/the_shield_line.mp3"]
HORN = "Audio/Music/horn_call.mp3"
VICTORY = "Audio/Music/victory.mp3"
DEFEAT = "Audio/Music/defeat.mp3"
AMBIENCE = "Audio/Ambience/forest_wind.flac"


def activity_sounds():
    return {
        "field_battle": {"music_playlist": BATTLE_TRACKS,
                         "event_tracks": {"defeat_track": DEFEAT, "victory_track": VICTORY},
                         "ambience_sounds": {"default": AMBIENCE}},
        "main_menu": {"music_playlist": MENU_TRACKS,
                      "event_tracks": {"start_field_battle_horn": HORN}},
    }


def sound_list():
    sounds = []
    for k in roster.DIVISIONS:
        sounds += [march_sound(k), combat_sound(k)]
    return sounds
