#!/usr/bin/env python3
"""Kick timing of a recording: the onsets of the kicks in a WAV file, the
period their regression line gives and how far apart the two kicks of a pair
lie (two decks playing kicks show as pairs unless their beats coincide).

    kick_timing.py file.wav from_seconds to_seconds [channel]

prints "period_ms P spread_ms S onsets N": P the mean distance between
groups of onsets, S the widest group (0 when every kick is a single onset).
With a channel (0 the first) only that channel is read, else their mix.

    kick_timing.py --offset file.wav from_seconds to_seconds

times the second channel's kicks against the first's (a deck's track on
each side of the stereo mix): prints "offset_ms O worst_ms W pairs N", O the
mean and W the largest distance (signed, the second's onset minus the
first's nearest) over the N kicks of the second channel.

    kick_timing.py --gaps file.wav channel

prints the gaps (ms) between the channel's successive kicks, one a line.

    kick_timing.py --steady file.wav from_seconds to_seconds

the second channel's kicks timed against the first's, which come at a
steady rate (a deck playing its track unchanged): where a gap of the first
channel's is shorter than their median, the recording lost samples there
(a JACK period the recorder missed); where one is longer, a period came
twice or late (a cycle the program did not finish in time). The second
channel's later kicks are moved by as much. A kick of the second channel
inside such a gap, not at its very edges, cannot be placed and is left out.
Onsets of either channel whose peak stays under half their median peak are
no kicks (a time-stretcher's echo, a fragment of a kick) and are passed over.
Prints "period_ms P onsets N dropped D weak W moved M" for the second
channel (W onsets passed over, M of the first channel's gaps off their
median) and then its gaps (ms), one a line, those next to a dropped kick
left out.

    kick_timing.py --lowpass hz MODE...

any of the above on the recording low-passed at that frequency first (two
second-order sections), so that steady tones above it (the tracks' tones
under the kicks) leave the kicks' onsets alone."""
import math
import struct
import sys
import wave

# The low-pass frequency (Hz) that read_mix applies first, None for none.
LOWPASS = None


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


def low_passed(x, rate, hz):
    """x through two second-order low-pass sections (Q 0.707) at hz."""
    w = 2 * math.pi * hz / rate
    alpha = math.sin(w) / (2 * 0.7071)
    a0 = 1 + alpha
    b0 = b2 = (1 - math.cos(w)) / 2 / a0
    b1 = (1 - math.cos(w)) / a0
    a1, a2 = -2 * math.cos(w) / a0, (1 - alpha) / a0
    for _ in range(2):
        y, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
        for v in x:
            out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, v, y1, out
            y.append(out)
        x = y
    return x


def read_mix(path, channel=None):
    def mixed(values, channels, scale):
        if LOWPASS is not None:
            chosen = [channel] if channel is not None else range(channels)
            parts = [low_passed(values[c::channels], rate, LOWPASS) for c in chosen]
            return [sum(abs(p[i]) for p in parts) / (scale * len(parts)) for i in range(len(parts[0]))]
        if channel is not None:
            return [abs(values[i + channel]) / scale for i in range(0, len(values), channels)]
        return [sum(abs(values[i + c]) for c in range(channels)) / (scale * channels) for i in range(0, len(values), channels)]
    try:
        with wave.open(path, "rb") as w:
            channels, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
            data = w.readframes(frames)
    except wave.Error:
        channels, rate, values = read_float_wav(path)
        return mixed(values, channels, 1.0), rate
    if width == 2:
        values = struct.unpack("<%dh" % (len(data) // 2), data)
        scale = 32768.0
    elif width == 4:
        values = struct.unpack("<%di" % (len(data) // 4), data)
        scale = 2147483648.0
    else:
        raise SystemExit("unsupported sample width %d" % width)
    return mixed(values, channels, scale), rate


def onsets(mix, rate, start, end, threshold=0.05, quiet_ms=5.0, hold_ms=2.0):
    """Times (s) where the level's envelope (a peak hold decaying over
    hold_ms) rises through the threshold after at least quiet_ms below it."""
    quiet = int(rate * quiet_ms / 1000.0)
    decay = 0.5 ** (1.0 / (rate * hold_ms / 1000.0))
    # A kick under way where the window opens is no onset: the first one
    # needs quiet_ms of quiet inside the window.
    found, below, env = [], 0, 0.0
    for i in range(int(start * rate), min(len(mix), int(end * rate))):
        env = max(mix[i], env * decay)
        if env >= threshold:
            if below >= quiet:
                found.append(i / rate)
            below = 0
        else:
            below += 1
    return found


def offset(path, start, end):
    first, rate = read_mix(path, 0)
    second, _ = read_mix(path, 1)
    a, b = onsets(first, rate, start, end), onsets(second, rate, start, end)
    if not a or not b:
        print("offset_ms 0 worst_ms 1000 pairs 0")
        return
    gaps = [t - min(a, key=lambda s: abs(s - t)) for t in b]
    worst = max(gaps, key=abs)
    print("offset_ms %.3f worst_ms %.3f pairs %d" % (sum(gaps) / len(gaps) * 1000.0, worst * 1000.0, len(gaps)))


def strong_onsets(mix, rate, start, end, window_ms=25.0):
    """The onsets whose peak over the next window_ms reaches half the median
    peak of all of them, and how many were passed over."""
    times = onsets(mix, rate, start, end)
    span = int(rate * window_ms / 1000.0)
    peaks = [max(mix[int(t * rate):int(t * rate) + span]) for t in times]
    if not peaks:
        return [], 0
    median = sorted(peaks)[len(peaks) // 2]
    kept = [t for t, p in zip(times, peaks) if p >= 0.5 * median]
    return kept, len(times) - len(kept)


def steady(path, start, end):
    first, rate = read_mix(path, 0)
    second, _ = read_mix(path, 1)
    (a, weak_a), (b, weak_b) = strong_onsets(first, rate, start, end), strong_onsets(second, rate, start, end)
    gaps = sorted(y - x for x, y in zip(a, a[1:]))
    median = gaps[len(gaps) // 2] if gaps else 0.0
    losses = [(x, y, median - (y - x)) for x, y in zip(a, a[1:]) if abs(median - (y - x)) > 0.0005]
    placed = []
    for t in b:
        shift, known = 0.0, True
        for x, y, lost in losses:
            edge = 0.05 * (y - x)
            if t >= y - edge:
                shift += lost
            elif t > x + edge:
                known = False
        placed.append(t + shift if known else None)
    kept = [t for t in placed if t is not None]
    near = sorted(y - x for x, y in zip(placed, placed[1:]) if x is not None and y is not None)
    period = 0.0
    if len(kept) >= 3 and near and near[len(near) // 2] > 0:
        # Regression of the kept kicks on their beat numbers.
        beat = near[len(near) // 2]
        index = [round((t - kept[0]) / beat) for t in kept]
        n = len(kept)
        mean_i, mean_t = sum(index) / n, sum(kept) / n
        spread = sum((i - mean_i) ** 2 for i in index)
        if spread > 0:
            period = sum((i - mean_i) * (t - mean_t) for i, t in zip(index, kept)) / spread
    print("period_ms %.3f onsets %d dropped %d weak %d moved %d"
          % (period * 1000.0, len(kept), len(placed) - len(kept), weak_a + weak_b, len(losses)))
    for x, y in zip(placed, placed[1:]):
        if x is not None and y is not None:
            print("%.3f" % ((y - x) * 1000.0))


def main():
    global LOWPASS
    if sys.argv[1] == "--lowpass":
        LOWPASS = float(sys.argv[2])
        del sys.argv[1:3]
    if sys.argv[1] == "--offset":
        offset(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]))
        return
    if sys.argv[1] == "--steady":
        steady(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]))
        return
    if sys.argv[1] == "--gaps":
        mix, rate = read_mix(sys.argv[2], int(sys.argv[3]))
        times = onsets(mix, rate, 0, len(mix) / rate)
        for a, b in zip(times, times[1:]):
            print("%.3f" % ((b - a) * 1000.0))
        return
    path, start, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    mix, rate = read_mix(path, int(sys.argv[4]) if len(sys.argv) > 4 else None)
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
