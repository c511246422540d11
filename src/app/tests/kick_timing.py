#!/usr/bin/env python3
"""Kick timing of a recording: the onsets of the kicks in a WAV file, the
period their regression line gives and how far apart the two kicks of a pair
lie (two decks playing kicks show as pairs unless their beats coincide).

    kick_timing.py file.wav from_seconds to_seconds

prints "period_ms P spread_ms S onsets N": P the mean distance between
groups of onsets, S the widest group (0 when every kick is a single onset)."""
import struct
import sys
import wave


def read_float_wav(path):
    """channels, rate and the samples of a 32-bit float WAV file (format 3)."""
    with open(path, "rb") as f:
        data = f.read()
    at, channels, rate, samples = 12, 0, 0, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            fmt, channels, rate = struct.unpack("<HHI", body[:8])
            if fmt not in (3, 0xFFFE):
                raise SystemExit("unsupported format %d" % fmt)
        elif tag == b"data":
            samples = struct.unpack("<%df" % (len(body) // 4), body[:len(body) // 4 * 4])
        at += 8 + size + (size & 1)
    if samples is None or channels == 0:
        raise SystemExit("no samples in %s" % path)
    return channels, rate, samples


def read_mix(path):
    try:
        with wave.open(path, "rb") as w:
            channels, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
            data = w.readframes(frames)
    except wave.Error:
        channels, rate, values = read_float_wav(path)
        mix = [sum(abs(values[i + c]) for c in range(channels)) / channels for i in range(0, len(values), channels)]
        return mix, rate
    if width == 2:
        values = struct.unpack("<%dh" % (len(data) // 2), data)
        scale = 32768.0
    elif width == 4:
        values = struct.unpack("<%di" % (len(data) // 4), data)
        scale = 2147483648.0
    else:
        raise SystemExit("unsupported sample width %d" % width)
    mix = [sum(abs(values[i + c]) for c in range(channels)) / (scale * channels) for i in range(0, len(values), channels)]
    return mix, rate


def onsets(mix, rate, start, end, threshold=0.05, quiet_ms=5.0, hold_ms=2.0):
    """Times (s) where the level's envelope (a peak hold decaying over
    hold_ms) rises through the threshold after at least quiet_ms below it."""
    quiet = int(rate * quiet_ms / 1000.0)
    decay = 0.5 ** (1.0 / (rate * hold_ms / 1000.0))
    found, below, env = [], quiet, 0.0
    for i in range(int(start * rate), min(len(mix), int(end * rate))):
        env = max(mix[i], env * decay)
        if env >= threshold:
            if below >= quiet:
                found.append(i / rate)
            below = 0
        else:
            below += 1
    return found


def main():
    path, start, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    mix, rate = read_mix(path)
    times = onsets(mix, rate, start, end)
    # Onsets closer than 60 ms belong to one beat (the kicks of both decks).
    groups = []
    for t in times:
        if groups and t - groups[-1][-1] < 0.060:
            groups[-1].append(t)
        else:
            groups.append([t])
    if len(groups) < 3:
        print("period_ms 0 spread_ms 0 onsets %d" % len(times))
        return
    firsts = [g[0] for g in groups]
    n = len(firsts)
    mean_i, mean_t = (n - 1) / 2.0, sum(firsts) / n
    slope = sum((i - mean_i) * (t - mean_t) for i, t in enumerate(firsts)) / sum((i - mean_i) ** 2 for i in range(n))
    spread = max(g[-1] - g[0] for g in groups)
    print("period_ms %.3f spread_ms %.3f onsets %d" % (slope * 1000.0, spread * 1000.0, len(times)))


if __name__ == "__main__":
    main()
