#!/usr/bin/python3
"""Regenerates the Vanilla module (Modules/Vanilla) and the review contact sheets (tools/review).

    /usr/bin/python3 tools/make_vanilla.py            # everything
    /usr/bin/python3 tools/make_vanilla.py --no-audio # documents and images only (fast)

Needs Debian's python3-pil and python3-numpy, and the flac and lame encoders. The output is byte-for-byte
the same on every run: fixed seeds, no time stamps, and files not written by this run are removed from the
module directory.
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from vanilla import documents, items, roster, tilesets  # noqa: E402
from vanilla.looks import all_looks  # noqa: E402
from vanilla.review import agents_sheet, field_sheet, tilesets_sheet  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODULE = os.path.join(ROOT, "Modules", "Vanilla")
REVIEW = os.path.join(ROOT, "tools", "review")


class Writer:
    """Writes files under a root, remembering them so stale ones can be removed afterwards."""

    def __init__(self, root):
        self.root = root
        self.written = set()

    def path(self, rel):
        full = os.path.join(self.root, *rel.split("/"))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        self.written.add(os.path.normpath(full))
        return full

    def json(self, rel, doc):
        with open(self.path(rel), "w", encoding="utf-8", newline="\n") as f:
            f.write(json.dumps(doc, indent=2) + "\n")

    def png(self, rel, image):
        image.save(self.path(rel), format="PNG", optimize=True)

    def keep(self, rel):
        self.written.add(os.path.normpath(os.path.join(self.root, *rel.split("/"))))

    def remove_stale(self):
        for dirpath, dirnames, filenames in os.walk(self.root, topdown=False):
            for name in filenames:
                full = os.path.normpath(os.path.join(dirpath, name))
                if full not in self.written:
                    os.remove(full)
                    print("removed stale", os.path.relpath(full, ROOT))
            if not os.listdir(dirpath) and dirpath != self.root:
                os.rmdir(dirpath)


def make_images(out):
    looks = all_looks()
    sheets = {}
    for key, look in looks.items():
        sheets[key] = look.sheet()
        out.png(documents.sprite_sheet_path(key), sheets[key])
        out.json(f"SpriteSheets/{key}.json", look.document(documents.sprite_sheet_path(key)))
    out.png("res/textures/white.png", items.white())
    out.json("SpriteSheets/white.json", documents.WHITE_SHEET)
    projectile_images = {"res/textures/arrow.png": items.arrow(), "res/textures/sling_stone.png": items.sling_stone()}
    for rel, img in projectile_images.items():
        out.png(rel, img)

    sets = {"tiles": tilesets.ground_tiles(), "tile_decorations": tilesets.flat_decorations(),
            "object_decorations": tilesets.standing_decorations(), "obstacles": tilesets.obstacles()}
    for name, (img, cols, rows) in sets.items():
        spec = documents.FOREST["tilesets"][name]
        assert (spec["cols"], spec["rows"]) == (cols, rows), name
        out.png(spec["sheet"], img)
    return looks, sheets, sets, list(projectile_images.values())


def make_documents(out, looks):
    out.json("module_info.json", documents.MODULE_INFO)
    for group in (documents.projectile_documents(), documents.melee_documents(), documents.ranged_documents(),
                  documents.agent_documents(looks), documents.division_documents()):
        for rel, doc in group.items():
            out.json(rel, doc)
    out.json("Maps/Procedural/Forest.json", documents.FOREST)
    out.json("Audio/activity_sounds.json", documents.activity_sounds())
    out.json("Audio/sounds.json", documents.sound_list())


def check_map():
    noise = documents.FOREST["perlin_noise"]
    lo, hi, counts, _ = tilesets.tile_histogram(documents.FOREST["width"], documents.FOREST["height"],
                                                noise["frequency"], noise["octaves"], noise["seed"], 8)
    # A value of 1 or more would pick a tile past the last one; below 0, before the first.
    assert 0.0 <= lo and hi < 1.0, (lo, hi)
    total = counts.sum()
    print("ground tiles (%):", " ".join("%.1f" % (100.0 * c / total) for c in counts[:8]))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--no-audio", action="store_true", help="keep the audio files as they are")
    args = parser.parse_args()

    module = Writer(MODULE)
    review = Writer(REVIEW)
    looks, sheets, sets, projectile_images = make_images(module)
    make_documents(module, looks)
    check_map()

    if args.no_audio:
        for rel in documents.sound_list() + documents.MENU_TRACKS + documents.BATTLE_TRACKS + [
                documents.HORN, documents.VICTORY, documents.DEFEAT, documents.AMBIENCE]:
            module.keep(rel)
    else:
        from vanilla import audio
        audio.make_all(module.path)

    review.png("agents.png", agents_sheet(looks, sheets))
    review.png("agents_in_the_field.png", field_sheet(looks, sheets))
    preview = tilesets.map_preview(documents.FOREST, sets)
    review.png("tilesets.png", tilesets_sheet(sets, preview, projectile_images))
    module.remove_stale()
    review.remove_stale()

    total = 0
    for row in roster.balance_table():
        total += row[3]
    print("soldiers over the 17 divisions:", total)


if __name__ == "__main__":
    main()
