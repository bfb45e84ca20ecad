#!/usr/bin/env python3
"""Describes 16-bit mono WAV files so a synthesised sound can be judged without listening.

For each file: length, peak and when it comes, how fast the sound dies (time to fall 20 dB
below the peak of the 10 ms envelope), the spectral centroid and the loudest octave band of
the first 50 ms and of the body, and the strongest pitch between 60 and 400 Hz with its
periodicity (near 1: tonal or voiced; near 0: noise).

Usage: scripts/sound_report.py FILE.wav... (pure Python, no third-party modules)
"""
import math
import struct
import sys
import wave

BANDS = [31, 63, 125, 250, 500, 1000, 2000, 4000, 8000]


def read(path):
    with wave.open(path, "rb") as wav:
        if wav.getsampwidth() != 2 or wav.getnchannels() != 1:
            raise SystemExit(f"{path}: expected 16-bit mono")
        rate = wav.getframerate()
        frames = wav.readframes(wav.getnframes())
    count = len(frames) // 2
    return rate, [s / 32768.0 for s in struct.unpack(f"<{count}h", frames)]


def envelope(samples, rate, step=0.01):
    size = max(1, int(rate * step))
    return [
        math.sqrt(sum(x * x for x in samples[i:i + size]) / size)
        for i in range(0, len(samples) - size + 1, size)
    ]


def spectrum(samples, rate, size=1024):
    """Energy per octave band of a Hann-windowed stretch, by a direct transform."""
    chunk = samples[:size] + [0.0] * max(0, size - len(samples))
    window = [0.5 - 0.5 * math.cos(2 * math.pi * i / (size - 1)) for i in range(size)]
    chunk = [a * w for a, w in zip(chunk, window)]
    energy = [0.0] * len(BANDS)
    for k in range(1, size // 2, 2):
        hertz = k * rate / size
        re = sum(x * math.cos(2 * math.pi * k * n / size) for n, x in enumerate(chunk))
        im = sum(x * math.sin(2 * math.pi * k * n / size) for n, x in enumerate(chunk))
        band = min(range(len(BANDS)), key=lambda b: abs(math.log2(hertz / BANDS[b])))
        energy[band] += re * re + im * im
    return energy


def centroid(energy):
    total = sum(energy)
    if total <= 0:
        return 0.0
    return sum(e * f for e, f in zip(energy, BANDS)) / total


def pitch(samples, rate):
    best, best_hz = 0.0, 0.0
    power = sum(x * x for x in samples) or 1.0
    for hertz in range(60, 401, 2):
        lag = round(rate / hertz)
        corr = sum(samples[i] * samples[i + lag] for i in range(len(samples) - lag)) / power
        if corr > best:
            best, best_hz = corr, hertz
    return best_hz, best


def describe(path):
    rate, samples = read(path)
    env = envelope(samples, rate)
    peak_at = max(range(len(env)), key=env.__getitem__) if env else 0
    threshold = env[peak_at] * 0.1 if env else 0
    fall = next((i for i in range(peak_at, len(env)) if env[i] < threshold), len(env))
    head = spectrum(samples[: int(0.05 * rate)], rate)
    body_start = min(len(samples), int(0.1 * rate))
    body = spectrum(samples[body_start:body_start + 1024], rate)
    mid = samples[len(samples) // 3: len(samples) // 3 + int(0.1 * rate)]
    hz, periodicity = pitch(mid, rate)
    name = path.rsplit("/", 1)[-1]
    print(f"{name:28s} {len(samples) / rate:5.2f}s peak {max(map(abs, samples)):.2f} "
          f"at {peak_at * 10:4d}ms  -20dB after {(fall - peak_at) * 10:5d}ms  "
          f"centroid head {centroid(head):6.0f}Hz body {centroid(body):6.0f}Hz  "
          f"pitch {hz:3.0f}Hz periodicity {periodicity:.2f}")


if __name__ == "__main__":
    for wav_path in sys.argv[1:]:
        describe(wav_path)
