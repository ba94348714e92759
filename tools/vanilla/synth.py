"""A small additive and physical-model synthesiser on numpy arrays, deterministic for a given seed.

Filtering is done in the frequency domain (one FFT over the whole buffer), which also makes any noise
generated that way exactly periodic over the buffer: the ambience and the division loops rely on it to
repeat without a seam.

Sections: helpers | envelopes | instruments | drums and noises | mixing
"""
import math

import numpy as np

# ---------------------------------------------------------------- helpers


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def silence(seconds, sr):
    return np.zeros(int(round(seconds * sr)))


def spectral_filter(x, sr, response):
    """Applies a zero-phase magnitude response(freqs) to x, circularly (x is treated as one period)."""
    spec = np.fft.rfft(x)
    freqs = np.fft.rfftfreq(len(x), 1.0 / sr)
    return np.fft.irfft(spec * response(freqs), n=len(x))


def lowpass(cutoff, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (f / cutoff) ** (2 * order))


def highpass(cutoff, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (cutoff / np.maximum(f, 1e-3)) ** (2 * order))


def bandpass(centre, width):
    return lambda f: np.exp(-0.5 * ((f - centre) / width) ** 2)


def formants(peaks):
    """Vowel-like resonances: [(centre Hz, width Hz, gain)]."""
    return lambda f: sum(g * np.exp(-0.5 * ((f - c) / w) ** 2) for c, w, g in peaks)


def periodic_noise(n, sr, rng, response):
    """Noise shaped by a magnitude response and exactly periodic over n samples."""
    freqs = np.fft.rfftfreq(n, 1.0 / sr)
    phases = rng.uniform(0, 2 * np.pi, len(freqs))
    spec = response(freqs) * np.exp(1j * phases)
    spec[0] = 0.0
    x = np.fft.irfft(spec, n=n)
    return x / (np.max(np.abs(x)) + 1e-12)


def place(buffer, sound, start, gain=1.0, wrap=False):
    """Adds sound into buffer at sample start; with wrap the tail re-enters at the beginning (loops)."""
    start = int(start)
    n = len(sound)
    if wrap:
        idx = (start + np.arange(n)) % len(buffer)
        np.add.at(buffer, idx, sound * gain)
        return
    if start >= len(buffer):
        return
    end = min(len(buffer), start + n)
    if start < 0:
        sound, start = sound[-start:], 0
        end = min(len(buffer), start + len(sound))
    buffer[start:end] += sound[:end - start] * gain


# ---------------------------------------------------------------- envelopes


def adsr(n, sr, attack, decay, sustain, release, hold=None):
    """Attack, decay to sustain, hold, then release; all in seconds; n samples in total."""
    t = np.arange(n) / sr
    total = n / sr
    off = total - release if hold is None else attack + decay + hold
    env = np.where(t < attack, t / max(attack, 1e-6),
                   np.where(t < attack + decay, 1.0 - (1.0 - sustain) * (t - attack) / max(decay, 1e-6), sustain))
    rel = np.clip((t - off) / max(release, 1e-6), 0.0, 1.0)
    return env * (1.0 - rel)


def exp_decay(n, sr, seconds):
    return np.exp(-np.arange(n) / (sr * seconds))


def release(n, fraction):
    """1, then a raised-cosine fall to 0 over the last fraction of n samples: a ringing sound that is cut
    at the end of its buffer would stop with a tick."""
    k = max(1, int(n * fraction))
    env = np.ones(n)
    env[n - k:] = 0.5 + 0.5 * np.cos(np.pi * np.arange(1, k + 1) / k)
    return env


# ---------------------------------------------------------------- instruments


def additive(freq, seconds, sr, harmonics, env, vibrato=0.0, vib_rate=5.0, vib_delay=0.25, brightness=None):
    """Sum of harmonics [(number, amplitude)], optionally brighter as the envelope rises (brass)."""
    n = int(seconds * sr)
    t = np.arange(n) / sr
    vib = vibrato * np.sin(2 * np.pi * vib_rate * t) * np.clip((t - vib_delay) / 0.3, 0.0, 1.0)
    phase = 2 * np.pi * np.cumsum(freq * (1.0 + vib)) / sr
    out = np.zeros(n)
    for k, amp in harmonics:
        if freq * k >= sr / 2:
            continue
        a = amp if brightness is None else amp * env ** (brightness * (k - 1))
        out += a * np.sin(k * phase)
    return out * env


def flute(note, seconds, sr, gain=1.0):
    n = int(seconds * sr)
    env = adsr(n, sr, 0.05, 0.1, 0.85, min(0.12, seconds * 0.3))
    tone = additive(midi_hz(note), seconds, sr, [(1, 1.0), (2, 0.22), (3, 0.08), (4, 0.03)], env, vibrato=0.004)
    breath = np.random.default_rng(note).normal(0, 1, n)
    breath = spectral_filter(breath, sr, bandpass(midi_hz(note) * 2, 600)) * 0.015 * env
    return (tone + breath) * gain


def brass(note, seconds, sr, gain=1.0, attack=0.06):
    n = int(seconds * sr)
    env = adsr(n, sr, attack, 0.15, 0.8, min(0.15, seconds * 0.3))
    h = [(k, 1.0 / k ** 0.8) for k in range(1, 12)]
    return additive(midi_hz(note), seconds, sr, h, env, vibrato=0.003, vib_rate=4.5, brightness=1.2) * gain * 0.45


def strings(note, seconds, sr, gain=1.0, attack=0.25):
    """A soft section: three detuned saw-like voices."""
    n = int(seconds * sr)
    env = adsr(n, sr, attack, 0.2, 0.9, min(0.4, seconds * 0.4))
    out = np.zeros(n)
    for detune in (-0.004, 0.0, 0.005):
        h = [(k, 1.0 / k) for k in range(1, 9)]
        out += additive(midi_hz(note) * (1 + detune), seconds, sr, h, env, vibrato=0.003, vib_rate=5.5)
    return out * gain * 0.22


def pluck(note, seconds, sr, gain=1.0, brightness=0.5, seed=0):
    """Karplus-Strong string (lute, harp), vectorised one period at a time."""
    n = int(seconds * sr)
    period = max(2, int(round(sr / midi_hz(note))))
    rng = np.random.default_rng(seed + note * 7)
    y = np.zeros(n + period + 1)
    burst = rng.uniform(-1, 1, period)
    burst = spectral_filter(burst, sr, lowpass(2000 + 6000 * brightness, 1))
    y[1:period + 1] = burst
    decay = 0.996 ** (440.0 / max(midi_hz(note), 60))
    k = period + 1
    while k < len(y):
        end = min(len(y), k + period)
        cur = y[k - period:end - period]
        prev = y[k - period - 1:end - period - 1]
        y[k:end] = decay * 0.5 * (cur + prev)
        k = end
    out = y[1:n + 1]
    fade = adsr(n, sr, 0.002, 0.0, 1.0, min(0.08, seconds * 0.2))
    return out * fade * gain * 0.9


def bass(note, seconds, sr, gain=1.0):
    n = int(seconds * sr)
    env = adsr(n, sr, 0.01, 0.3, 0.6, min(0.1, seconds * 0.3))
    return additive(midi_hz(note), seconds, sr, [(1, 1.0), (2, 0.35), (3, 0.12)], env) * gain * 0.8


# ---------------------------------------------------------------- drums and noises


def kick(sr, gain=1.0, low=48.0, high=120.0, seconds=0.45):
    n = int(seconds * sr)
    t = np.arange(n) / sr
    f = low + (high - low) * np.exp(-t * 30)
    return np.sin(2 * np.pi * np.cumsum(f) / sr) * exp_decay(n, sr, seconds / 4) * gain


def taiko(sr, rng, gain=1.0, pitch=70.0, seconds=0.7):
    n = int(seconds * sr)
    body = kick(sr, 1.0, pitch, pitch * 1.8, seconds)
    skin = spectral_filter(rng.normal(0, 1, n), sr, lowpass(900, 2)) * exp_decay(n, sr, 0.05) * 0.25
    return (body + skin) * gain


def snare(sr, rng, gain=1.0, seconds=0.25, tone=190.0):
    n = int(seconds * sr)
    noise = spectral_filter(rng.normal(0, 1, n), sr, bandpass(3000, 1800)) * exp_decay(n, sr, 0.06)
    body = np.sin(2 * np.pi * tone * np.arange(n) / sr) * exp_decay(n, sr, 0.04)
    return (noise * 0.5 + body * 0.6) * gain


def frame_drum(sr, rng, gain=1.0, seconds=0.35):
    n = int(seconds * sr)
    body = kick(sr, 1.0, 110, 160, seconds) * 0.7
    slap = spectral_filter(rng.normal(0, 1, n), sr, bandpass(1200, 700)) * exp_decay(n, sr, 0.02) * 0.3
    return (body + slap) * gain


def shaker(sr, rng, gain=1.0, seconds=0.08):
    n = int(seconds * sr)
    return spectral_filter(rng.normal(0, 1, n), sr, highpass(5000, 2)) * adsr(n, sr, 0.01, 0.0, 1.0, 0.06) * gain * 0.3


def clang(sr, rng, f0, gain=1.0, seconds=0.6):
    """Steel on steel: inharmonic partials with a quick ring-down, over a sharp click."""
    n = int(seconds * sr)
    t = np.arange(n) / sr
    out = np.zeros(n)
    for ratio, amp, dec in ((1.0, 1.0, 0.25), (2.76, 0.6, 0.15), (5.40, 0.4, 0.08), (8.93, 0.25, 0.05),
                            (1.5, 0.3, 0.2)):
        f = f0 * ratio * (1 + rng.uniform(-0.01, 0.01))
        if f < sr / 2:
            out += amp * np.sin(2 * np.pi * f * t + rng.uniform(0, 6.28)) * np.exp(-t / (dec * seconds / 0.6))
    click = spectral_filter(rng.normal(0, 1, n), sr, highpass(1500)) * exp_decay(n, sr, 0.006)
    return (out * 0.5 + click * 0.6) * gain * release(n, 0.4)


def thud(sr, rng, gain=1.0, cutoff=300.0, seconds=0.12):
    n = int(seconds * sr)
    x = spectral_filter(rng.normal(0, 1, n), sr, lowpass(cutoff, 2))
    return x / (np.max(np.abs(x)) + 1e-9) * exp_decay(n, sr, seconds / 4) * gain * release(n, 0.3)


def jingle(sr, rng, gain=1.0, seconds=0.15):
    """Mail and buckles: a cluster of tiny bright clicks."""
    n = int(seconds * sr)
    out = np.zeros(n)
    for _ in range(6):
        c = clang(sr, rng, rng.uniform(2500, 3800), 1.0, 0.08)
        place(out, c, rng.integers(0, n // 2))
    return out * gain * 0.3


def voice(sr, rng, f0, seconds, vowel, gain=1.0, glide=0.0, rough=0.0):
    """A shout, grunt or moan: a buzzing source through vowel formants."""
    n = int(seconds * sr)
    t = np.arange(n) / sr
    f = f0 * (1 + glide * t / seconds) * (1 + 0.02 * np.sin(2 * np.pi * 6 * t))
    phase = np.cumsum(f) / sr
    source = 2 * (phase % 1.0) - 1.0
    if rough:
        source += rough * rng.normal(0, 1, n)
    shaped = spectral_filter(source, sr, formants(vowel))
    env = adsr(n, sr, 0.03, 0.1, 0.8, seconds * 0.4)
    return shaped / (np.max(np.abs(shaped)) + 1e-9) * env * gain


VOWEL_AH = [(750, 120, 1.0), (1200, 150, 0.6), (2600, 250, 0.25)]
VOWEL_OH = [(500, 100, 1.0), (900, 120, 0.5), (2400, 250, 0.15)]
VOWEL_UH = [(400, 100, 1.0), (800, 120, 0.35), (2300, 250, 0.1)]
VOWEL_EH = [(550, 100, 1.0), (1800, 200, 0.5), (2500, 250, 0.25)]


# ---------------------------------------------------------------- mixing


def reverb(x, sr, seconds=1.6, wet=0.25, seed=5, damp=5000.0):
    """Convolution with a decaying, darkening noise tail (a hall)."""
    rng = np.random.default_rng(seed)
    n = int(seconds * sr)
    tail = rng.normal(0, 1, n) * np.exp(-np.arange(n) / (sr * seconds / 6.0))
    tail = spectral_filter(tail, sr, lowpass(damp, 1))
    tail[: int(0.012 * sr)] = 0.0
    tail /= np.sqrt(np.sum(tail ** 2)) + 1e-9
    size = 1 << int(math.ceil(math.log2(len(x) + n)))
    wet_sig = np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(tail, size), size)[: len(x) + n]
    out = np.zeros(len(x) + n)
    out[: len(x)] += x
    out += wet_sig * wet
    return out


def circular_reverb(x, sr, seconds=0.8, wet=0.2, seed=6):
    """The same hall for a loop: the tail wraps around so the loop stays seamless."""
    out = reverb(x, sr, seconds, wet, seed)
    loop = out[: len(x)].copy()
    tail = out[len(x):]
    place(loop, tail, 0, 1.0, wrap=True)
    return loop


def normalise(x, peak):
    return x * (peak / (np.max(np.abs(x)) + 1e-12))


def rms_db(x):
    return 20.0 * math.log10(math.sqrt(float(np.mean(np.square(x)))) + 1e-12)


def audible_end(x, sr, quiet_db, window=0.05):
    """The sample after the last window (of `window` seconds) whose RMS is within quiet_db of the loudest."""
    w = max(1, int(window * sr))
    frames = len(x) // w
    env = np.sqrt(np.mean(np.square(x[: frames * w]).reshape(frames, w), axis=1)) + 1e-12
    loud = np.nonzero(20.0 * np.log10(env / env.max()) > -quiet_db)[0]
    return int((loud[-1] + 1) * w)


def level(x, loudness_db, ceiling=0.9):
    """Scales x to a loudness (RMS, dB of full scale), rounding off any peak that would pass the ceiling.
    Rounding a peak takes a little loudness away, so scaling and rounding repeat until both hold."""
    for _ in range(8):
        x = x * 10.0 ** ((loudness_db - rms_db(x)) / 20.0)
        if np.max(np.abs(x)) <= ceiling:
            return x
        x = ceiling * np.tanh(x / ceiling)
    return x


def soft_limit(x, drive=1.0):
    return np.tanh(x * drive) / np.tanh(drive)
