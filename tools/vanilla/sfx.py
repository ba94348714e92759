"""Loops: the forest ambience and each division's march and combat sounds.

Every loop is built as one period: background noise is synthesised in the frequency domain over exactly the
loop's length, and events that run past the end wrap round to the start, so the file repeats without a
seam or a click.

Sections: ambience | bodies of soldiers | kinds of division
"""
import numpy as np

from . import synth as S

# Birds sing up to about 5.8 kHz; steel rings higher.
SR_AMBIENCE = 12000
SR_EFFECT = 16000
# A division's loops come back about seven times a minute: long enough that the ear does not catch the
# same clang returning. They are decoded whole in memory, 64 kB a second at this rate.
LOOP_SECONDS = 8.0
AMBIENCE_SECONDS = 60.0
# Loudness (RMS, dB of full scale) of every loop of a kind: fighting sounds a little over marching.
MARCH_LOUDNESS_DB = -20.0
COMBAT_LOUDNESS_DB = -18.5
AMBIENCE_LOUDNESS_DB = -18.0


# ---------------------------------------------------------------- ambience


def _bird(sr, rng, kind):
    """A short song: a few chirps, each a quick pitch sweep with a little harmonic."""
    out = np.zeros(int(1.6 * sr))
    t0 = 0.0
    notes = int(rng.integers(3, 7))
    base = rng.uniform(2600, 4200)
    for k in range(notes):
        dur = rng.uniform(0.05, 0.12) if kind == 0 else rng.uniform(0.12, 0.2)
        n = int(dur * sr)
        t = np.arange(n) / sr
        if kind == 0:      # twitter: falling sweeps
            f = base * (1.25 - 0.45 * t / dur) * rng.uniform(0.9, 1.1)
        else:              # warble: a slow rise and fall
            f = base * 0.8 * (1 + 0.15 * np.sin(2 * np.pi * t / dur))
        phase = 2 * np.pi * np.cumsum(f) / sr
        env = np.sin(np.pi * t / dur) ** 2
        overtone = 0.2 * np.sin(2 * phase) * (2 * f < sr / 2)  # no overtone above what the rate can hold
        chirp = (np.sin(phase) + overtone) * env
        S.place(out, chirp, int(t0 * sr))
        t0 += dur + rng.uniform(0.03, 0.12)
    return out[: int((t0 + 0.05) * sr)]


def forest_ambience(seconds=AMBIENCE_SECONDS):
    sr = SR_AMBIENCE
    rng = np.random.default_rng(21)
    n = int(seconds * sr)
    # Wind: dark noise whose loudness swells and falls on a slow, loop-periodic gust curve.
    wind = S.periodic_noise(n, sr, rng, lambda f: S.lowpass(500, 2)(f) * S.highpass(60, 1)(f))
    gust = S.periodic_noise(n, sr, rng, lambda f: (f > 0) * (f < 0.25) * 1.0)
    gust = 0.55 + 0.45 * gust
    leaves = S.periodic_noise(n, sr, rng, lambda f: S.bandpass(3500, 1500)(f))
    flutter = S.periodic_noise(n, sr, rng, lambda f: (f > 0) * (f < 3.0) * 1.0)
    out = wind * gust * 0.5 + leaves * np.clip(gust - 0.6, 0, 1) * np.clip(flutter, 0, 1) * 0.25
    # Birds at scattered times, about one song every two seconds; a song that runs over the end finishes at
    # the start.
    for k in range(int(round(0.55 * seconds))):
        start = rng.uniform(0, seconds)
        song = _bird(sr, rng, k % 2)
        S.place(out, song, int(start * sr), rng.uniform(0.10, 0.22), wrap=True)
    out = S.circular_reverb(out, sr, 0.9, 0.18, seed=22)
    return S.level(out - np.mean(out), AMBIENCE_LOUDNESS_DB)


# ---------------------------------------------------------------- bodies of soldiers


def _steps(buffer, sr, rng, per_second, feet, weight, cutoff, jingle=0.0, drill=None, jitter=0.06, wrap=True):
    """Many feet: `feet` walkers stepping about per_second times a second on one common beat.

    drill is how far a walker strays from the beat (standard deviation, in beats): a drilled body steps as
    one; None lets every walker keep its own time (a pack, a rabble of the dead), each step off by about
    jitter seconds. The beat divides the loop evenly, so the step after the last one lands on time at the
    start."""
    seconds = len(buffer) / sr
    beats = max(1, int(round(seconds * per_second)))
    beat = seconds / beats
    for walker in range(feet):
        if drill is None:
            offset = rng.uniform(0, beat)
        else:
            offset, jitter = rng.normal(0, drill * beat), 0.5 * drill * beat
        for b in range(beats):
            t = (b * beat + offset + rng.normal(0, jitter)) % seconds
            gain = weight * rng.uniform(0.5, 1.0)
            S.place(buffer, S.thud(sr, rng, 1.0, cutoff * rng.uniform(0.8, 1.2)), int(t * sr), gain, wrap)
            if jingle and rng.random() < 0.7:
                S.place(buffer, S.jingle(sr, rng), int(t * sr), jingle * rng.uniform(0.5, 1.0), wrap)


def _events(buffer, sr, rng, per_second, maker, gain):
    """Sounds scattered at random over the loop, about per_second of them a second."""
    seconds = len(buffer) / sr
    for _ in range(max(1, int(round(per_second * seconds)))):
        S.place(buffer, maker(), int(rng.uniform(0, seconds) * sr), gain * rng.uniform(0.5, 1.0), wrap=True)


def _bed(n, sr, rng, cutoff, level):
    return S.periodic_noise(n, sr, rng, S.lowpass(cutoff, 2)) * level


def _finish(x, loudness_db):
    """Every loop of one kind leaves at the same loudness (RMS), whatever its crest: a pack of wolves is
    heard as well as a shield wall."""
    return S.level(x - np.mean(x), loudness_db)


# ---------------------------------------------------------------- kinds of division
# A kind says how its soldiers sound: feet (rate, weight, brightness, armour, how well they keep step; a
# horse's rate is its strides), voices and what they fight with. Each division gets its own seed, so two
# divisions of one kind still differ.

KINDS = {
    #            steps/s  feet  weight cutoff jingle  drill  voice (f0, vowel)   weapon
    "human":    (1.9,     7,    0.8,   320,   0.0,    0.04,  (170, S.VOWEL_AH),  "steel"),
    "armoured": (1.7,     7,    1.0,   260,   0.6,    0.03,  (150, S.VOWEL_AH),  "steel"),
    "archer":   (2.0,     6,    0.6,   380,   0.0,    0.06,  (180, S.VOWEL_EH),  "bow"),
    "goblin":   (2.8,     9,    0.45,  520,   0.0,    0.15,  (330, S.VOWEL_EH),  "small"),
    "slinger":  (2.8,     8,    0.45,  520,   0.0,    0.15,  (320, S.VOWEL_EH),  "sling"),
    "orc":      (1.5,     6,    1.2,   200,   0.0,    0.10,  (95, S.VOWEL_OH),   "wood"),
    "orc_iron": (1.4,     6,    1.3,   190,   0.5,    0.06,  (90, S.VOWEL_OH),   "steel"),
    "orc_bow":  (1.5,     6,    1.1,   210,   0.0,    0.10,  (100, S.VOWEL_OH),  "bow"),
    "undead":   (1.1,     6,    0.6,   240,   0.0,    None,  (110, S.VOWEL_UH),  "flesh"),
    "wolf":     (3.6,     6,    0.35,  700,   0.0,    None,  (260, S.VOWEL_AH),  "bite"),
    "bear":     (1.3,     3,    1.6,   140,   0.0,    None,  (80, S.VOWEL_OH),   "maul"),
    "horse":    (2.0,     4,    1.1,   900,   0.5,    0.05,  (150, S.VOWEL_AH),  "steel"),
}

DIVISION_KIND = {
    "bears": "bear", "goblin_slingers": "slinger", "goblin": "goblin", "guard_archers": "archer",
    "human_archers": "archer", "human_spearman": "human", "human_swordsman": "human",
    "human_two_handed": "armoured", "knight": "horse", "orc_archer": "orc_bow", "orc_champion": "orc_iron",
    "orc_soldier_unarmored": "orc", "orc_soldier": "orc_iron", "orc": "orc", "swordsman": "armoured",
    "wolfs": "wolf", "zombie": "undead",
}


def _hoof(sr, rng):
    n = int(0.09 * sr)
    knock = S.spectral_filter(rng.normal(0, 1, n), sr, S.bandpass(1100, 500)) * S.exp_decay(n, sr, 0.012)
    return knock / (np.max(np.abs(knock)) + 1e-9) + S.thud(sr, rng, 0.6, 200, 0.09)


def march(key, seconds=LOOP_SECONDS):
    sr = SR_EFFECT
    kind = DIVISION_KIND[key]
    rate, feet, weight, cutoff, jingle, drill, (f0, vowel), _ = KINDS[kind]
    rng = np.random.default_rng(abs(hash_key(key)) % (2 ** 31))
    n = int(seconds * sr)
    out = _bed(n, sr, rng, cutoff * 1.5, 0.025)
    if kind == "horse":
        # A canter: three hooves close together, then a gap, for each of a few riders keeping together.
        strides = max(1, int(round(seconds * rate)))
        stride = seconds / strides
        for rider in range(feet):
            off = rng.normal(0, drill * stride)
            for b in range(strides):
                for h, dt in enumerate((0.0, 0.09, 0.18)):
                    t = (off + b * stride + dt + rng.normal(0, 0.01)) % seconds
                    S.place(out, _hoof(sr, rng), int(t * sr), weight * (0.6 + 0.2 * h), wrap=True)
        _events(out, sr, rng, 3.0, lambda: S.jingle(sr, rng), jingle)
    else:
        _steps(out, sr, rng, rate, feet, weight, cutoff, jingle, drill)
    if kind == "undead":
        _events(out, sr, rng, 2.5, lambda: S.spectral_filter(rng.normal(0, 1, int(0.5 * sr)), sr,
                                                               S.bandpass(700, 400)) * S.adsr(int(0.5 * sr), sr, 0.2,
                                                                                              0.1, 0.7, 0.2), 0.15)
        _events(out, sr, rng, 1.0, lambda: S.voice(sr, rng, f0 * rng.uniform(0.9, 1.1), 1.1, vowel, 1.0, glide=-0.2,
                                                   rough=0.3), 0.35)
    elif kind in ("wolf",):
        _events(out, sr, rng, 4.0, lambda: S.spectral_filter(rng.normal(0, 1, int(0.12 * sr)), sr,
                                                               S.bandpass(1500, 700)) * S.exp_decay(int(0.12 * sr), sr,
                                                                                                    0.05), 0.2)
    elif kind == "bear":
        _events(out, sr, rng, 1.0, lambda: S.voice(sr, rng, f0, 0.5, vowel, 1.0, glide=-0.1, rough=0.6), 0.3)
    elif kind in ("archer", "orc_bow"):
        _events(out, sr, rng, 2.5, lambda: S.thud(sr, rng, 1.0, 2500, 0.04), 0.25)  # quivers rattling
    elif kind in ("goblin", "slinger"):
        _events(out, sr, rng, 1.5, lambda: S.voice(sr, rng, f0 * rng.uniform(0.9, 1.3), 0.2, vowel, 1.0, glide=0.3),
                0.18)
    return _finish(out, MARCH_LOUDNESS_DB)


def _weapon_hit(kind, sr, rng):
    if kind == "steel":
        return S.clang(sr, rng, rng.uniform(1400, 2600), 1.0, 0.5)
    if kind == "wood":
        out = S.thud(sr, rng, 1.0, 700, 0.2)
        S.place(out, S.clang(sr, rng, rng.uniform(500, 800), 0.25, 0.2), 0)
        return out
    if kind == "small":
        return S.clang(sr, rng, rng.uniform(2400, 3400), 0.7, 0.3)
    if kind == "maul":
        return S.thud(sr, rng, 1.0, 260, 0.25)
    if kind == "bite":
        n = int(0.06 * sr)
        return S.spectral_filter(rng.normal(0, 1, n), sr, S.bandpass(2000, 900)) * S.exp_decay(n, sr, 0.01)
    if kind == "flesh":
        return S.thud(sr, rng, 1.0, 400, 0.12)
    if kind == "bow":  # a string's twang and the arrow's hiss
        twang = S.pluck(rng.integers(50, 58), 0.25, sr, 0.8, brightness=0.9, seed=int(rng.integers(0, 999)))
        n = int(0.35 * sr)
        hiss = S.spectral_filter(rng.normal(0, 1, n), sr, S.bandpass(4000, 1500)) * S.adsr(n, sr, 0.02, 0.05, 0.5,
                                                                                            0.25)
        out = np.zeros(n)
        S.place(out, twang, 0)
        S.place(out, hiss, int(0.03 * sr), 0.25)
        return out
    if kind == "sling":  # the whirl, then the release
        n = int(0.6 * sr)
        t = np.arange(n) / sr
        whirl = S.spectral_filter(rng.normal(0, 1, n), sr, S.bandpass(900, 500)) * (0.5 + 0.5 * np.sin(2 * np.pi * 7 * t))
        return whirl * S.adsr(n, sr, 0.2, 0.1, 0.8, 0.1) * 0.6
    raise ValueError(kind)


# Weapon blows a second, by what the division fights with.
HITS_PER_SECOND = {"steel": 3.6, "wood": 3.2, "small": 4.0, "maul": 2.0, "bite": 4.0, "flesh": 2.8, "bow": 2.4,
                   "sling": 2.0}


def _shout(kind, sr, rng, f0, vowel):
    if kind == "wolf":  # snarls
        return S.voice(sr, rng, f0 * rng.uniform(0.8, 1.2), 0.35, vowel, 1.0, glide=0.1, rough=0.8)
    if kind == "bear":  # roars
        return S.voice(sr, rng, f0 * rng.uniform(0.9, 1.1), 0.9, vowel, 1.0, glide=-0.15, rough=0.9)
    if kind == "undead":  # groans
        return S.voice(sr, rng, f0 * rng.uniform(0.85, 1.1), 1.0, vowel, 1.0, glide=-0.25, rough=0.4)
    # battle cries and grunts
    return S.voice(sr, rng, f0 * rng.uniform(0.85, 1.2), rng.uniform(0.25, 0.5), vowel, 1.0,
                   glide=rng.uniform(-0.2, 0.1), rough=0.2)


def combat(key, seconds=LOOP_SECONDS):
    sr = SR_EFFECT
    kind = DIVISION_KIND[key]
    _, _, _, cutoff, _, _, (f0, vowel), weapon = KINDS[kind]
    rng = np.random.default_rng((abs(hash_key(key)) + 7) % (2 ** 31))
    n = int(seconds * sr)
    out = _bed(n, sr, rng, 800, 0.03)
    _events(out, sr, rng, HITS_PER_SECOND[weapon], lambda: _weapon_hit(weapon, sr, rng), 0.8)
    # The melee weapons of archers and slingers still clash now and then.
    if weapon in ("bow", "sling"):
        _events(out, sr, rng, 1.2, lambda: S.clang(sr, rng, rng.uniform(1600, 2600), 1.0, 0.4), 0.35)
    shouts = 1.6 if kind in ("undead", "wolf") else 1.2
    _events(out, sr, rng, shouts, lambda: _shout(kind, sr, rng, f0, vowel), 0.45)
    # Feet shuffling in the press keep no beat.
    _steps(out, sr, rng, 2.0, 3, 0.4, cutoff, 0.0, drill=None, jitter=0.2)
    return _finish(S.circular_reverb(out, sr, 0.5, 0.12, seed=23), COMBAT_LOUDNESS_DB)


def hash_key(key):
    """A stable number from a text (Python's own hash() changes from run to run)."""
    h = 2166136261
    for ch in key.encode("utf-8"):
        h = ((h ^ ch) * 16777619) & 0xFFFFFFFF
    return h
