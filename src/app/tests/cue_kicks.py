#!/usr/bin/env python3
"""Kicks that tell where in the track they are, for the cue point check.

    cue_kicks.py write file.wav bpm seconds [cycle]

writes a 16-bit stereo 44.1 kHz WAV file of short kicks (a 10 ms burst at
60 Hz) on every beat, each with a 30 ms tag tone whose pitch names its beat:
1000 Hz + 250 Hz * (n mod cycle) for beat n (cycle 8 unless given, at most 32).

    cue_kicks.py segments recording.wav [cycle]

splits a recording of such a track into the stretches it played (kicks
closer than 0.7 s), and prints one line for each: "segment I start_s S
first_beat B kicks K period_ms P" -- S where its first kick lies in the
recording, B the beat (mod 8) its first kick's tag names, K its kicks and P
the median distance between them.

    cue_kicks.py kicks recording.wav [cycle]

prints one line for each kick of a recording: "kick T beat B", T its onset
in seconds, B the beat (mod cycle) its tag names.

    cue_kicks.py cue hex [slot]

prints the cue point (ms) that a collection's packed cue loops (the hex of
the "cueLoops" blob) hold in slot 8 (or the slot given: 9 to 16 are the hot
cues), or "none"."""
import math
import os
import struct
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kick_timing import onsets, read_float_wav, read_mix  # noqa: E402

CYCLE = 8
TAG_BASE, TAG_STEP = 1000.0, 250.0


def tag_frequency(beat, cycle=CYCLE):
    return TAG_BASE + TAG_STEP * (beat % cycle)


def write(path, bpm, seconds, cycle=CYCLE, rate=44100):
    frames = bytearray()
    beat = rate * 60.0 / bpm
    for i in range(int(seconds * rate)):
        n, phase = divmod(i, beat)
        v = 0.0
        if phase < 0.01 * rate:
            v += 0.6 * math.sin(2 * math.pi * 60 * phase / rate) * (1 - phase / (0.01 * rate))
        if phase < 0.03 * rate:
            v += 0.15 * math.sin(2 * math.pi * tag_frequency(int(n), cycle) * phase / rate)
        frames += struct.pack("<hh", int(v * 32000), int(v * 32000))
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def first_channel(path):
    """The first channel's samples and the rate (16-bit or float WAV)."""
    try:
        with wave.open(path, "rb") as w:
            channels, rate = w.getnchannels(), w.getframerate()
            data = w.readframes(w.getnframes())
        values = struct.unpack("<%dh" % (len(data) // 2), data)
        return [v / 32768.0 for v in values[::channels]], rate
    except wave.Error:
        channels, rate, values = read_float_wav(path)
        return list(values[::channels]), rate


def tagged_beat(samples, rate, onset, cycle=CYCLE):
    """The beat a kick's tag names: its pitch from the zero crossings between
    12 ms and 28 ms after the onset (the kick itself has ended)."""
    a, b = int((onset + 0.012) * rate), int((onset + 0.028) * rate)
    part = samples[a:b]
    crossings = sum(1 for x, y in zip(part, part[1:]) if (x < 0.0) != (y < 0.0))
    frequency = crossings / 2.0 / ((b - a) / rate)
    return int(round((frequency - TAG_BASE) / TAG_STEP)) % cycle


def kick_onsets(path):
    """The kicks' onsets (s), the first channel's samples and the rate."""
    mix, rate = read_mix(path)
    samples, _ = first_channel(path)
    return onsets(mix, rate, 0.0, len(mix) / rate, threshold=0.02), samples, rate


def kicks(path, cycle=CYCLE):
    times, samples, rate = kick_onsets(path)
    for t in times:
        print("kick %.4f beat %d" % (t, tagged_beat(samples, rate, t, cycle)))


def segments(path, cycle=CYCLE):
    times, samples, rate = kick_onsets(path)
    runs = []
    for t in times:
        if runs and t - runs[-1][-1] < 0.7:
            runs[-1].append(t)
        else:
            runs.append([t])
    for index, run in enumerate(runs):
        # The median: a period the recorder lost on a busy machine shows in one gap only.
        gaps = sorted(b - a for a, b in zip(run, run[1:]))
        period = gaps[len(gaps) // 2] * 1000.0 if gaps else 0.0
        beat = tagged_beat(samples, rate, run[0], cycle)
        print("segment %d start_s %.3f first_beat %d kicks %d period_ms %.3f" % (index, run[0], beat, len(run), period))


def unpack(data, at=0):
    """One MessagePack item (the types a cue-loop packing uses): (value, next)."""
    b = data[at]
    if b <= 0x7f:
        return b, at + 1
    if 0x90 <= b <= 0x9f or b in (0xdc, 0xdd):
        if b in (0xdc, 0xdd):
            width = 2 if b == 0xdc else 4
            count, at = int.from_bytes(data[at + 1:at + 1 + width], "big"), at + 1 + width
        else:
            count, at = b & 0x0f, at + 1
        items = []
        for _ in range(count):
            item, at = unpack(data, at)
            items.append(item)
        return items, at
    if b == 0xcc:
        return data[at + 1], at + 2
    if b == 0xcb:
        return struct.unpack(">d", data[at + 1:at + 9])[0], at + 9
    if b == 0xca:
        return struct.unpack(">f", data[at + 1:at + 5])[0], at + 5
    raise SystemExit("unexpected byte 0x%02x in the packed cue loops" % b)


def cue(hex_text, wanted=8):
    data = bytes.fromhex(hex_text.strip())
    if not data:
        print("none")
        return
    slots, _ = unpack(data)
    for slot in slots:
        if slot[0] == wanted:
            print("%.3f" % slot[1])
            return
    print("none")


def main():
    mode = sys.argv[1]
    cycle = int(sys.argv[3]) if mode in ("segments", "kicks") and len(sys.argv) > 3 else CYCLE
    if mode == "write":
        write(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]) if len(sys.argv) > 5 else CYCLE)
    elif mode == "segments":
        segments(sys.argv[2], cycle)
    elif mode == "kicks":
        kicks(sys.argv[2], cycle)
    elif mode == "cue":
        cue(sys.argv[2] if len(sys.argv) > 2 else "", int(sys.argv[3]) if len(sys.argv) > 3 else 8)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
