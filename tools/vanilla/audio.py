"""Renders every sound of the module and encodes it: music as mono MP3 (streamed, small), loops as mono FLAC
(exact samples, so they repeat without a gap).

The encoders are Debian's flac and lame; neither writes a time stamp, so a run reproduces its files."""
import os
import subprocess
import tempfile
import wave

import numpy as np

from . import documents, music, sfx, roster


def _write_wav(path, samples, sr, bits):
    # Fewer bits are kept as zeros at the bottom of each 16-bit word, which FLAC stores for free.
    step = 2 ** (16 - bits)
    pcm = (np.round(np.clip(samples, -1.0, 1.0) * 32767.0 / step) * step).clip(-32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(pcm.tobytes())


def _encode(samples, sr, out_path, tmp, bits=16):
    wav = os.path.join(tmp, "in.wav")
    _write_wav(wav, samples, sr, bits)
    if out_path.endswith(".flac"):
        cmd = ["flac", "--silent", "--best", "--no-padding", "--force", "-o", out_path, wav]
    else:
        cmd = ["lame", "--quiet", "--noreplaygain", "-m", "m", "--cbr", "-b", "48", wav, out_path]
    subprocess.run(cmd, check=True)


# The loops are long and noise-like, so they keep fewer bits: 11 for the battle loops (about two fifths
# less to store; their noise floor lies some 50 dB under their own din) and 12 for the ambience, whose
# lulls are quieter. FLAC, not MP3: an MP3 decoder pads the start and end of a file with silence, which
# would be heard every time a loop came round.
EFFECT_BITS = 11
AMBIENCE_BITS = 12


def make_all(module_path):
    """module_path(rel) -> the absolute path to write rel to (and records it as written)."""
    pieces = {
        documents.MENU_TRACKS[0]: music.hearth_and_banner,
        documents.MENU_TRACKS[1]: music.the_long_road,
        documents.BATTLE_TRACKS[0]: music.steel_at_dawn,
        documents.BATTLE_TRACKS[1]: music.the_shield_line,
        documents.HORN: music.horn_call,
        documents.VICTORY: music.victory,
        documents.DEFEAT: music.defeat,
    }
    with tempfile.TemporaryDirectory() as tmp:
        for rel, make in pieces.items():
            _encode(make(), music.SR, module_path(rel), tmp)
            print("music", rel)
        _encode(sfx.forest_ambience(), sfx.SR_AMBIENCE, module_path(documents.AMBIENCE), tmp, AMBIENCE_BITS)
        for key in roster.DIVISIONS:
            _encode(sfx.march(key), sfx.SR_EFFECT, module_path(documents.march_sound(key)), tmp, EFFECT_BITS)
            _encode(sfx.combat(key), sfx.SR_EFFECT, module_path(documents.combat_sound(key)), tmp, EFFECT_BITS)
        print("effects: %d loops" % (2 * len(roster.DIVISIONS)))
