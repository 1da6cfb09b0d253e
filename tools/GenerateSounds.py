#!/usr/bin/env python3
"""Synthesises the game's sounds into resources/Sounds as 16-bit PCM mono 22050 Hz WAV files.

Run from anywhere: python3 tools/GenerateSounds.py. The output is the same on every run (the
noise generator is seeded), so regenerated files only change when this script does.
"""

import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Sounds")


def seconds(s):
    return int(round(s * RATE))


def envelope(n, attack, release):
    """Linear attack, exponential-ish release, in samples."""
    out = []
    for i in range(n):
        a = min(1.0, i / attack) if attack > 0 else 1.0
        r = max(0.0, 1.0 - i / n) ** release
        out.append(a * r)
    return out


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(samples, cutoff_start, cutoff_end=None):
    """One-pole low-pass whose cutoff (Hz) may glide over the sound."""
    cutoff_end = cutoff_start if cutoff_end is None else cutoff_end
    out, y = [], 0.0
    n = len(samples)
    for i, x in enumerate(samples):
        fc = cutoff_start + (cutoff_end - cutoff_start) * i / max(1, n - 1)
        k = 1.0 - math.exp(-2.0 * math.pi * fc / RATE)
        y += k * (x - y)
        out.append(y)
    return out


def sweep(n, f0, f1, shape="sine"):
    out, phase = [], 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / max(1, n - 1)
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            out.append(math.sin(2 * math.pi * p))
        elif shape == "square":
            out.append(1.0 if p < 0.5 else -1.0)
        elif shape == "saw":
            out.append(2.0 * p - 1.0)
        else:  # triangle
            out.append(4.0 * abs(p - 0.5) - 1.0)
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def scale(samples, gains):
    if isinstance(gains, (int, float)):
        return [s * gains for s in samples]
    return [s * g for s, g in zip(samples, gains)]


def normalise(samples, peak=0.85):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def fade_edges(samples, ms=4):
    """Short fades so that no sound starts or ends with a click."""
    k = min(len(samples) // 2, int(RATE * ms / 1000))
    for i in range(k):
        samples[i] *= i / k
        samples[-1 - i] *= i / k
    return samples


def write(name, samples, peak=0.85):
    samples = fade_edges(normalise(samples, peak))
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
    print(f"{path}: {len(samples) / RATE:.2f} s")


def note(freq, length, shape, gain=1.0, attack=0.005, release=1.5):
    n = seconds(length)
    return scale(sweep(n, freq, freq, shape), [gain * e for e in envelope(n, seconds(attack), release)])


def midi(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def sequence(notes, step, shape, gain, release=1.5, gate=0.9):
    """Notes (midi numbers, None for a rest) one per step, laid end to end."""
    out = []
    for m in notes:
        n = seconds(step)
        if m is None:
            out += [0.0] * n
        else:
            tone = note(midi(m), step * gate, shape, gain, release=release)
            out += tone + [0.0] * (n - len(tone))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(20240611)

    n = seconds(0.7)  # a ship dropping into the water: a wet hiss that darkens
    write("Launch", mix(scale(lowpass(noise(n, rng), 5000, 300), envelope(n, seconds(0.01), 2.5)),
                        scale(sweep(n, 220, 60), [0.5 * e for e in envelope(n, seconds(0.005), 4)])))

    n = seconds(0.55)  # a deep thump with a crack on top
    write("CannonShot", mix(scale(sweep(n, 110, 35), envelope(n, seconds(0.002), 3)),
                            scale(lowpass(noise(n, rng), 3000, 200), [0.8 * e for e in envelope(n, 1, 6)])))

    n = seconds(0.6)  # a buzzing saw: a wobbling sawtooth with grit
    wobble = [150 + 25 * math.sin(2 * math.pi * 18 * i / RATE) for i in range(n)]
    saw, phase = [], 0.0
    for f in wobble:
        phase += f / RATE
        saw.append(2.0 * (phase % 1.0) - 1.0)
    write("SawGrind", mix(scale(saw, envelope(n, seconds(0.02), 0.8)),
                          scale(lowpass(noise(n, rng), 6000), [0.35 * e for e in envelope(n, seconds(0.02), 1)])))

    n = seconds(0.45)  # a rope whizzing out
    whoosh = lowpass(noise(n, rng), 800, 4000)
    swell = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    write("HarpoonThrow", mix(scale(whoosh, swell), scale(sweep(n, 700, 1400), [0.15 * s for s in swell])))

    n = seconds(0.3)  # a soft rubbery hit
    write("BumperThud", mix(scale(sweep(n, 90, 45), envelope(n, seconds(0.003), 4)),
                            scale(lowpass(noise(n, rng), 1200), [0.5 * e for e in envelope(n, 1, 10)])))

    n = seconds(1.3)  # a long rumbling blast
    write("Explosion", mix(scale(lowpass(noise(n, rng), 2500, 150), envelope(n, seconds(0.005), 2)),
                           scale(sweep(n, 60, 25), [0.7 * e for e in envelope(n, seconds(0.005), 2.5)])), 0.9)

    write("Victory", sequence([72, 76, 79, 84, None, 79, 84, 84], 0.14, "square", 0.6, release=0.8)
          + note(midi(84), 0.5, "square", 0.6, release=2.0))
    write("Defeat", sequence([67, 66, 65, None], 0.22, "triangle", 0.8, release=0.7)
          + note(midi(64), 0.8, "triangle", 0.8, release=2.5))

    n = seconds(0.05)
    write("ButtonClick", scale(sweep(n, 1800, 900, "square"), envelope(n, 1, 3)), 0.6)

    # A refused press or drop: two short falling blips, soft enough not to nag.
    blip = seconds(0.09)
    gap = [0.0] * seconds(0.04)
    write("Refused", scale(sweep(blip, 520, 420, "triangle"), envelope(blip, seconds(0.004), 2))
          + gap + scale(sweep(blip, 400, 300, "triangle"), envelope(blip, seconds(0.004), 2)), 0.55)

    write("MusicLoop", music(rng), 0.7)


def music(rng):
    """32 s at 120 beats a minute (sixteenth-note steps): bass, lead and hats. A: A minor, F,
    C and G, 3 s each; B: D minor, A minor, F and E, the tune a fourth higher and the bass
    walking; A': the first chords again, 2 s each, back into the loop. Every note ends inside
    its step, so the file loops without a seam."""
    step = 0.125
    sections = [  # (chord roots as MIDI notes, seconds per chord, tune shift, bass pattern)
        ([45, 41, 48, 43], 3, 0, "pulse"),
        ([50, 45, 41, 40], 3, 5, "walk"),
        ([45, 41, 48, 43], 2, 0, "pulse"),
    ]
    patterns = {"pulse": [0, 0, 12, 0, 7, 0, 12, 7], "walk": [0, 3, 5, 7, 12, 7, 5, 3]}
    bass, lead, hats = [], [], []
    melody = [69, 72, 76, 72, 74, 72, 69, None, 65, 69, 72, 69, 71, 69, 65, None,
              67, 72, 76, 79, 76, 74, 72, None, 67, 71, 74, 71, 74, 76, 74, None]
    bar = 0
    for chords, per_chord, shift, pattern in sections:
        for chord in chords:
            for _ in range(per_chord):  # one second a bar
                bass += sequence([chord + k for k in patterns[pattern]], step, "square", 0.35,
                                 release=1.2, gate=0.7)
                phrase = melody[(bar % 4) * 8:(bar % 4) * 8 + 8]
                lead += sequence([None if m is None else m + shift for m in phrase], step, "triangle", 0.5,
                                 release=0.9, gate=0.85)
                for i in range(8):
                    n = seconds(step)
                    hit = seconds(0.03 if i % 2 else 0.05)
                    tick = scale(lowpass(noise(hit, rng), 7000), [0.25 * e for e in envelope(hit, 1, 4)])
                    hats += tick + [0.0] * (n - hit)
                bar += 1
    return mix(bass, lead, hats)


if __name__ == "__main__":
    main()
