"""The module's music: two menu pieces, two battle pieces, the start horn and the victory and defeat calls.

Pieces are written as chords per bar and melodies in scale degrees (0 = the tonic, 7 = an octave up, a .5
raises a degree by a semitone, None is a rest), and arranged by code: lute or harp arpeggios, a bass, a
pad, drums, and the tune on recorder, flute, horn or strings.

Sections: arranging | menu pieces | battle pieces | calls
"""
import numpy as np

from . import synth as S

SR = 22050
DORIAN = [0, 2, 3, 5, 7, 9, 10]
AEOLIAN = [0, 2, 3, 5, 7, 8, 10]
IONIAN = [0, 2, 4, 5, 7, 9, 11]
MAJOR_TRIAD = [0, 4, 7]
MINOR_TRIAD = [0, 3, 7]


# ---------------------------------------------------------------- arranging


class Piece:
    def __init__(self, tonic, scale, bpm, beats_per_bar, bars, seed):
        self.tonic, self.scale, self.bpm, self.bpb = tonic, scale, bpm, beats_per_bar
        self.beat = 60.0 / bpm
        self.buffer = np.zeros(int((bars * beats_per_bar * self.beat + 4.0) * SR))
        self.rng = np.random.default_rng(seed)
        self.end = bars * beats_per_bar * self.beat

    def pitch(self, degree, octave=0):
        whole = int(np.floor(degree))
        raise_ = 1 if degree - whole > 0.25 else 0
        return self.tonic + 12 * (whole // 7 + octave) + self.scale[whole % 7] + raise_

    def chord(self, spec, octave=0):
        """A chord spec is a root degree (a triad from the scale) or (root degree, semitones)."""
        if isinstance(spec, tuple):
            root, intervals = spec
            base = self.pitch(root, octave)
            return [base + i for i in intervals]
        return [self.pitch(spec + k, octave) for k in (0, 2, 4)]

    def at(self, bar, beat=0.0):
        return (bar * self.bpb + beat) * self.beat

    def put(self, sound, seconds, gain=1.0):
        S.place(self.buffer, sound, int(seconds * SR), gain)

    def melody(self, bar, notes, instrument, octave=0, gain=1.0, legato=0.95):
        t = self.at(bar)
        for degree, beats in notes:
            if degree is not None:
                self.put(instrument(self.pitch(degree, octave), beats * self.beat * legato + 0.05, SR), t, gain)
            t += beats * self.beat

    def arpeggio(self, bar, spec, pattern, step_beats, instrument, octave=-1, gain=1.0, ring=2.0):
        notes = self.chord(spec, octave)
        t = self.at(bar)
        for k, idx in enumerate(pattern):
            if idx is None:
                continue
            note = notes[idx % 3] + 12 * (idx // 3)
            self.put(instrument(note, step_beats * self.beat * ring, SR, seed=k), t + k * step_beats * self.beat, gain)

    def pad(self, bar, spec, bars=1, octave=-1, gain=1.0, instrument=S.strings):
        length = bars * self.bpb * self.beat + 0.3
        for note in self.chord(spec, octave):
            self.put(instrument(note, length, SR), self.at(bar), gain)

    def bassline(self, bar, spec, beats, octave=-2, gain=1.0, length=None):
        root = self.chord(spec, octave)[0]
        for b in beats:
            self.put(S.bass(root, (length or self.beat) * 0.95, SR), self.at(bar, b), gain)

    def drums(self, bar, hits, maker, gain=1.0):
        for b in hits:
            self.put(maker(), self.at(bar, b), gain)

    def render(self, peak=0.89, room=1.6, wet=0.22, quiet_db=None):
        """The mix with its hall. With quiet_db the piece ends half a second after its last moment within
        quiet_db of its loudest, instead of running the hall out: a call should not leave the player
        waiting through near silence."""
        dry = S.spectral_filter(self.buffer[: int((self.end + 1.5) * SR)], SR, S.highpass(30, 2))
        mixed = S.reverb(dry, SR, room, wet)
        end = int((self.end + room) * SR)
        if quiet_db is not None:
            end = min(end, S.audible_end(mixed, SR, quiet_db) + int(0.5 * SR))
        mixed = mixed[:end]
        fade = int(1.0 * SR)
        mixed[-fade:] *= np.linspace(1.0, 0.0, fade)
        return S.normalise(S.soft_limit(S.normalise(mixed, 1.0), 1.2), peak)


def lute(note, seconds, sr, seed=0):
    return S.pluck(note, seconds, sr, 1.0, brightness=0.45, seed=seed)


def harp(note, seconds, sr, seed=0):
    return S.pluck(note, seconds, sr, 1.0, brightness=0.7, seed=seed + 100)


def horn(note, seconds, sr):
    return S.brass(note, seconds, sr, 1.0, attack=0.08)


def staccato_strings(note, seconds, sr):
    return S.strings(note, min(seconds, 0.22), sr, 1.3, attack=0.01)


# ---------------------------------------------------------------- menu pieces


def hearth_and_banner():
    """D Dorian, a walking lute and a recorder tune: the camp before the march."""
    p = Piece(62, DORIAN, 84, 4, 24, seed=11)
    rng = p.rng
    intro = [0, 0, 6, 6]
    a = [0, 6, 3, 0, 0, 6, 4, 0]
    b = [2, 3, 0, 6, 2, 3, 4, 0]
    outro = [0, 6, 0, 0]
    chords = intro + a + b + outro
    arp = [0, 2, 1, 2, 3, 2, 1, 2]
    for bar, c in enumerate(chords):
        p.arpeggio(bar, c, arp, 0.5, lute, octave=-1, gain=0.42)
        p.pad(bar, c, octave=-1, gain=0.10)
        p.bassline(bar, c, [0, 2], gain=0.34)
        if 4 <= bar < 20:
            p.drums(bar, [0], lambda: S.frame_drum(SR, rng), 0.30)
            p.drums(bar, [2], lambda: S.frame_drum(SR, rng), 0.16)
            p.drums(bar, [0.5, 1.5, 2.5, 3.5], lambda: S.shaker(SR, rng), 0.30)
    tune_a = [
        [(4, 1), (3, 0.5), (4, 0.5), (5, 1), (4, 1)],
        [(2, 1.5), (1, 0.5), (2, 1), (4, 1)],
        [(5, 1), (4, 1), (3, 1), (1, 1)],
        [(0, 3), (None, 1)],
        [(7, 1), (6, 0.5), (7, 0.5), (8, 1), (7, 1)],
        [(6, 1.5), (4, 0.5), (2, 1), (4, 1)],
        [(4, 1), (3, 1), (2, 1), (1, 1)],
        [(0, 3), (None, 1)],
    ]
    tune_b = [
        [(2, 1), (4, 1), (7, 2)],
        [(8, 1.5), (7, 0.5), (5, 2)],
        [(4, 1), (5, 0.5), (4, 0.5), (2, 1), (0, 1)],
        [(1, 2), (2, 1), (1, 1)],
        [(2, 1), (4, 1), (7, 1), (9, 1)],
        [(8, 1), (7, 1), (5, 1), (4, 1)],
        [(4, 1.5), (3, 0.5), (2, 1), (1, 1)],
        [(0, 4)],
    ]
    for k, bar_notes in enumerate(tune_a):
        p.melody(4 + k, bar_notes, S.flute, gain=0.50)
    for k, bar_notes in enumerate(tune_b):
        p.melody(12 + k, bar_notes, S.flute, gain=0.50)
        # A second recorder a third below in the answer.
        p.melody(12 + k, [(d - 2 if d is not None else None, l) for d, l in bar_notes], S.flute, gain=0.22)
    p.melody(20, [(4, 2), (2, 2)], S.flute, gain=0.35)
    p.melody(22, [(0, 4)], S.flute, gain=0.35)
    return p.render(room=2.0, wet=0.26)


def the_long_road():
    """A Aeolian in three, harp and flute over a low drone: the road between battles."""
    p = Piece(69, AEOLIAN, 96, 3, 36, seed=12)
    rng = p.rng
    intro = [0, 0, 5, 6]
    a = [0, 5, 2, 6, 0, 5, 6, 0]
    b = [3, 0, 5, 6, 3, 0, 6, 6]
    outro = [0, 5, 6, 0]
    chords = intro + a + a + b + outro + [0, 0, 0, 0]
    arp = [0, 1, 2, 3, 2, 1]
    for bar, c in enumerate(chords):
        p.arpeggio(bar, c, arp, 0.5, harp, octave=-1, gain=0.36)
        if bar % 2 == 0:
            p.pad(bar, 0 if bar < 32 else c, bars=2, octave=-2, gain=0.08)
        p.bassline(bar, c, [0], gain=0.30, length=p.beat * 2.5)
        if 4 <= bar < 28:
            p.drums(bar, [0], lambda: S.frame_drum(SR, rng, seconds=0.3), 0.18)
    tune = [
        [(0, 1), (2, 1), (4, 1)],
        [(5, 2), (4, 1)],
        [(2, 1.5), (1, 0.5), (2, 1)],
        [(1, 3)],
        [(4, 1), (7, 1), (6, 1)],
        [(5, 1), (4, 1), (2, 1)],
        [(1, 1), (2, 0.5), (1, 0.5), (-1, 1)],
        [(0, 3)],
    ]
    bridge = [
        [(3, 1), (5, 1), (7, 1)],
        [(7, 2), (6, 1)],
        [(5, 1), (4, 1), (2, 1)],
        [(6, 3)],
        [(3, 1), (5, 1), (8, 1)],
        [(7, 1.5), (6, 0.5), (4, 1)],
        [(6, 1), (4, 1), (1, 1)],
        [(1, 1), (2, 1), (1, 1)],
    ]
    for k, notes in enumerate(tune):
        p.melody(4 + k, notes, S.flute, gain=0.48)
        p.melody(12 + k, notes, S.flute, gain=0.44)
        p.melody(12 + k, [(d - 2 if d is not None else None, l) for d, l in notes], S.flute, gain=0.20)
    for k, notes in enumerate(bridge):
        p.melody(20 + k, notes, S.flute, octave=0, gain=0.50)
        p.melody(20 + k, [(d, l) for d, l in notes], horn, octave=-2, gain=0.10)
    p.melody(28, [(4, 3)], S.flute, gain=0.35)
    p.melody(29, [(5, 2), (4, 1)], S.flute, gain=0.35)
    p.melody(30, [(1, 3)], S.flute, gain=0.35)
    p.melody(31, [(0, 3)], S.flute, gain=0.35)
    return p.render(room=2.2, wet=0.28)


# ---------------------------------------------------------------- battle pieces


def steel_at_dawn():
    """E minor at a run: taiko, driving low strings and a horn tune."""
    p = Piece(64, AEOLIAN, 132, 4, 36, seed=13)
    rng = p.rng
    intro = [0, 0, 0, 0]
    a = [0, 5, 2, 6, 0, 5, 6, 6]
    brk = [0, 0, 5, 6]
    b = [3, 5, 0, 6, 3, 5, 6, 0]
    chords = intro + a + a + brk + b + [0, 0, 0, 0]
    ostinato = [0, 0, 0, 0, 0, 0, 7, 5]  # semitones over the bar's root, in eighths
    for bar, c in enumerate(chords):
        root = p.chord(c, -2)[0]
        for k, semis in enumerate(ostinato):
            p.put(staccato_strings(root + semis, 0.2, SR), p.at(bar, k * 0.5), 0.55)
        p.bassline(bar, c, [0, 1.5, 2, 3.5], octave=-3, gain=0.40)
        last = bar in (3, 11, 19, 23, 31)
        taiko = [0, 1.5, 2, 3] if not last else [0, 1, 2, 2.5, 3, 3.5]
        p.drums(bar, taiko, lambda: S.taiko(SR, rng, pitch=62), 0.55)
        if bar >= 12:
            p.drums(bar, [1, 3], lambda: S.snare(SR, rng), 0.35)
        if last:
            p.drums(bar, [3 + k * 0.125 for k in range(8)], lambda: S.snare(SR, rng, seconds=0.12), 0.22)
        if bar >= 4 and bar < 32:
            p.pad(bar, c, octave=-1, gain=0.10)
    tune = [
        [(0, 1), (0, 0.5), (1, 0.5), (2, 1), (4, 1)],
        [(5, 2), (4, 1), (2, 1)],
        [(4, 1.5), (2, 0.5), (1, 1), (2, 1)],
        [(1, 4)],
        [(0, 1), (0, 0.5), (1, 0.5), (2, 1), (4, 1)],
        [(5, 1), (7, 1), (6, 1), (5, 1)],
        [(4, 1), (5, 1), (6, 2)],
        [(6, 2), (4, 2)],
    ]
    climb = [
        [(7, 1), (7, 0.5), (8, 0.5), (9, 1), (7, 1)],
        [(5, 2), (7, 2)],
        [(4, 1), (5, 1), (4, 1), (2, 1)],
        [(1, 2), (6, 2)],
        [(7, 1), (9, 1), (10, 1), (9, 1)],
        [(8, 1), (7, 1), (5, 2)],
        [(6, 1), (5, 1), (4, 1), (1, 1)],
        [(0, 4)],
    ]
    for k, notes in enumerate(tune):
        p.melody(4 + k, notes, horn, octave=-1, gain=0.55)
        p.melody(12 + k, notes, horn, octave=-1, gain=0.55)
        p.melody(12 + k, notes, S.strings, octave=0, gain=0.30)
    for k, notes in enumerate(climb):
        p.melody(24 + k, notes, horn, octave=-1, gain=0.60)
        p.melody(24 + k, notes, S.strings, octave=0, gain=0.34)
    p.melody(32, [(0, 4)], horn, octave=-2, gain=0.5)
    return p.render(room=1.4, wet=0.18)


def the_shield_line():
    """D minor march: snare and bass drum, a low horn tune, strings answering."""
    p = Piece(62, AEOLIAN, 112, 4, 32, seed=14)
    rng = p.rng
    A_MAJOR = (4, MAJOR_TRIAD)
    intro = [0, 0, 0, A_MAJOR]
    a = [0, 0, 5, A_MAJOR, 0, 3, A_MAJOR, 0]
    b = [5, 2, 3, A_MAJOR, 5, 2, A_MAJOR, 0]
    outro = [0, 5, A_MAJOR, 0]
    chords = intro + a + b + a + outro
    march = [0, 0.75, 1, 2, 2.75, 3, 3.5]
    for bar, c in enumerate(chords):
        p.drums(bar, march, lambda: S.snare(SR, rng, seconds=0.18), 0.30)
        p.drums(bar, [0, 2], lambda: S.kick(SR, 1.0, 50, 110), 0.55)
        if bar % 4 == 3:
            p.drums(bar, [2 + k * 0.25 for k in range(8)], lambda: S.snare(SR, rng, seconds=0.1), 0.18)
        p.bassline(bar, c, [0, 1, 2, 3], octave=-2, gain=0.36)
        if bar >= 4:
            p.pad(bar, c, octave=-1, gain=0.13)
    tune = [
        [(0, 1.5), (0, 0.5), (2, 1), (4, 1)],
        [(4, 1.5), (3, 0.5), (2, 1), (0, 1)],
        [(5, 2), (4, 1), (3, 1)],
        [(4, 3), (None, 1)],
        [(7, 1.5), (7, 0.5), (6, 1), (4, 1)],
        [(3, 1.5), (4, 0.5), (5, 1), (3, 1)],
        [(4, 1), (6.5, 1), (4, 1), (1, 1)],
        [(0, 4)],
    ]
    answer = [
        [(5, 2), (7, 2)],
        [(9, 3), (7, 1)],
        [(8, 2), (7, 1), (5, 1)],
        [(6.5, 4)],
        [(5, 1), (7, 1), (9, 1), (10, 1)],
        [(9, 2), (7, 2)],
        [(8, 1), (7, 1), (6.5, 2)],
        [(7, 4)],
    ]
    for k, notes in enumerate(tune):
        p.melody(4 + k, notes, horn, octave=-1, gain=0.60)
        p.melody(20 + k, notes, horn, octave=-1, gain=0.60)
        p.melody(20 + k, notes, S.strings, octave=0, gain=0.30)
    for k, notes in enumerate(answer):
        p.melody(12 + k, notes, S.strings, octave=0, gain=0.42)
        p.melody(12 + k, [(d - 7 if d is not None else None, l) for d, l in notes], horn, octave=-1, gain=0.22)
    p.melody(28, [(4, 2), (2, 2)], horn, octave=-1, gain=0.5)
    p.melody(29, [(5, 4)], horn, octave=-1, gain=0.5)
    p.melody(30, [(4, 4)], horn, octave=-1, gain=0.5)
    p.melody(31, [(0, 4)], horn, octave=-1, gain=0.5)
    return p.render(room=1.5, wet=0.2)


# ---------------------------------------------------------------- calls


def horn_call():
    """Two long horns a fifth apart rising to the octave: the battle is about to start."""
    p = Piece(50, IONIAN, 60, 5, 1, seed=15)
    p.melody(0, [(0, 1.2), (4, 0.7), (7, 2.4)], lambda n, s, sr: S.brass(n, s, sr, 1.0, attack=0.15), gain=0.8)
    p.melody(0, [(0, 1.2), (0, 0.7), (4, 2.4)], lambda n, s, sr: S.brass(n, s, sr, 1.0, attack=0.15), octave=-1,
             gain=0.45)
    p.put(S.taiko(SR, p.rng, pitch=55, seconds=1.2), p.at(0, 1.9), 0.6)
    return p.render(room=2.5, wet=0.35, quiet_db=40)


def victory():
    """A bright brass fanfare in C over a timpani roll."""
    p = Piece(60, IONIAN, 120, 4, 3, seed=16)
    rng = p.rng
    fan = [(0, 0.5), (2, 0.5), (4, 0.5), (7, 1.0), (4, 0.5), (7, 3.0)]
    p.melody(0, fan, horn, gain=0.6)
    p.melody(0, [(0, 3.0), (4, 3.0)], horn, octave=-1, gain=0.35)
    for note in p.chord((0, [0, 4, 7, 12]), 0):
        p.put(S.strings(note, 3.2, SR), p.at(1, 2), 0.45)
        p.put(S.brass(note, 3.0, SR), p.at(1, 2), 0.30)
    p.drums(0, [0, 1, 2, 3], lambda: S.taiko(SR, rng, pitch=65, seconds=0.6), 0.5)
    p.drums(1, [2 + k * 0.125 for k in range(16)], lambda: S.taiko(SR, rng, pitch=70, seconds=0.4), 0.22)
    return p.render(room=2.0, wet=0.3)


def defeat():
    """A slow fall through A minor to its dark fifth: the line has broken."""
    p = Piece(57, AEOLIAN, 60, 7, 1, seed=17)
    line = [(7, 1.0), (6, 1.0), (5, 1.0), (4, 3.5)]
    p.melody(0, line, S.strings, gain=0.6)
    p.melody(0, [(4, 1.0), (3, 1.0), (2, 1.0), (-0.5, 3.5)], S.strings, gain=0.35)
    p.melody(0, [(0, 3.0), (-3, 3.5)], horn, octave=-1, gain=0.45)
    p.put(S.taiko(SR, p.rng, pitch=45, seconds=1.5), p.at(0, 3), 0.5)
    return p.render(room=2.6, wet=0.35)
