#!/usr/bin/env python3
"""Kicks that tell where in the track they are, for the cue point checks.

    cue_kicks.py write file.wav bpm seconds [--cycle N] [--kick-ms K]
                 [--side L|R] [--tone HZ] [--no-tags] [--tag-ms T] [--first-ms F]

writes a 16-bit stereo 44.1 kHz WAV file of short kicks (a burst at 60 Hz,
10 ms unless --kick-ms says) on every beat, each with a tag tone lasting
20 ms past the kick (or --tag-ms) whose pitch names its beat: 1000 Hz + 250 Hz * (n mod 8)
for beat n, the
cycle N 8 unless --cycle says (at most 32; none with --no-tags). The kicks sound on both channels, or with
--side on that one only and --tone's sine (peak 0.25) on the other. With
--first-ms the first kick (beat 0) comes F ms into the file, silence before
it; the tone starts at once.

    cue_kicks.py segments recording.wav [--cycle N] [--channel C] [--kick-ms K]

splits a recording of such a track (its kicks as long as written; the
channels' mix unless --channel names one, 0 the first) into the stretches it
played (kicks closer than 0.7 s), and prints one line for each: "segment I
start_s S first_beat B kicks K period_ms P" -- S where its first kick lies
in the recording, B the beat (mod N) its first kick's tag names, K its kicks
and P the median distance between them.

    cue_kicks.py kicks recording.wav [--cycle N] [--channel C] [--kick-ms K] [--tag-ms T]

prints one line for each kick of a recording: "kick T beat B", T its onset
in seconds, B the beat (mod N) its tag names.

    cue_kicks.py onbeat recording.wav bpm --channel C

times a recording of a track written with --side and --tone against its
beats: the channel C holds the kicks, the other the tone, which tells where
each stretch the deck played starts. One line for each stretch: "stretch I
start_s S kicks K first_beat B first_ms F worst_ms W" -- F how long after
the stretch's start its first kick comes, W the largest distance (ms) of a
kick from the nearest of the start's beat times (start + n * the beat).

    cue_kicks.py cue hex [slot]

prints the cue point (ms) that a collection's packed cue loops (the hex of
the "cueLoops" blob) hold in slot 8 (or the slot given: 9 to 16 are the hot
cues), or "none"."""
import argparse
import array
import math
import os
import struct
import sys
import wave
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kick_timing import onsets, read_float_wav, read_mix  # noqa: E402

CYCLE, MAX_CYCLE = 8, 32
TAG_BASE, TAG_STEP = 1000.0, 250.0


def tag_frequency(beat, cycle=CYCLE):
    return TAG_BASE + TAG_STEP * (beat % cycle)


def write(path, bpm, seconds, kick_ms=10.0, side=None, tone=0.0, tags=True, cycle=CYCLE, rate=44100, tag_ms=20.0,
          first_ms=0.0):
    beat = rate * 60.0 / bpm
    kick, tag = kick_ms / 1000.0 * rate, (kick_ms + tag_ms) / 1000.0 * rate
    # The sound repeats after a whole number of samples: a whole number of
    # beats (a whole cycle with tags), and of the tone's periods.
    exact = Fraction(rate * 60) / Fraction(str(bpm))
    beats = exact.denominator * (cycle // math.gcd(cycle, exact.denominator) if tags else 1)
    period = int(beats * exact)
    if tone:
        wave_period = Fraction(rate) / Fraction(str(tone))
        period = period * wave_period.numerator // math.gcd(period, wave_period.numerator)
    frames = bytearray()
    for i in range(period):
        n, phase = divmod(i, beat)
        v = 0.0
        if phase < kick:
            v += 0.6 * math.sin(2 * math.pi * 60 * phase / rate) * (1 - phase / kick)
        if tags and phase < tag:
            v += 0.15 * math.sin(2 * math.pi * tag_frequency(int(n), cycle) * phase / rate)
        k = int(v * 32000)
        if side is None:
            frames += struct.pack("<hh", k, k)
        else:
            t = int(0.25 * 32000 * math.sin(2 * math.pi * tone * i / rate)) if tone else 0
            frames += struct.pack("<hh", k, t) if side == "L" else struct.pack("<hh", t, k)
    total = int(seconds * rate) * 4
    data = (bytes(frames) * (total // len(frames) + 1))[:total]
    late = int(round(first_ms / 1000.0 * rate))
    if late > 0:
        # The kicks' channels move later; the tone's stays as it is.
        samples = array.array("h", data)
        if sys.byteorder != "little":
            samples.byteswap()
        for c in ([0, 1] if side is None else [0 if side == "L" else 1]):
            kicks = samples[c::2]
            samples[c::2] = array.array("h", bytes(2 * late)) + kicks[:len(kicks) - late]
        if sys.byteorder != "little":
            samples.byteswap()
        data = samples.tobytes()
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data)


def one_channel(path, channel=0):
    """One channel's samples and the rate (16-bit or float WAV)."""
    try:
        with wave.open(path, "rb") as w:
            channels, rate = w.getnchannels(), w.getframerate()
            data = w.readframes(w.getnframes())
        values = struct.unpack("<%dh" % (len(data) // 2), data)
        return [v / 32768.0 for v in values[channel::channels]], rate
    except wave.Error:
        channels, rate, values = read_float_wav(path)
        return list(values[channel::channels]), rate


def tagged_beat(samples, rate, onset, kick_ms=10.0, cycle=CYCLE, tag_ms=20.0):
    """The beat a kick's tag names: its pitch from the zero crossings from
    2 ms to 18 ms after the kick's end, or of a longer tag (one that a time
    stretch smears at its ends) from 20 ms after the kick to 40 ms before
    the tag's end."""
    since, until = (2.0, 18.0) if tag_ms <= 20.0 else (20.0, tag_ms - 40.0)
    a, b = int((onset + (kick_ms + since) / 1000.0) * rate), int((onset + (kick_ms + until) / 1000.0) * rate)
    part = samples[a:b]
    crossings = sum(1 for x, y in zip(part, part[1:]) if (x < 0.0) != (y < 0.0))
    frequency = crossings / 2.0 / ((b - a) / rate)
    return int(round((frequency - TAG_BASE) / TAG_STEP)) % cycle


def kick_onsets(path, channel=None):
    """The kicks' onsets (s), the samples their tags are read from and the rate."""
    mix, rate = read_mix(path, channel)
    samples, _ = one_channel(path, channel or 0)
    return onsets(mix, rate, 0.0, len(mix) / rate, threshold=0.02), samples, rate


def kicks(path, channel=None, kick_ms=10.0, cycle=CYCLE, tag_ms=20.0):
    times, samples, rate = kick_onsets(path, channel)
    for t in times:
        print("kick %.4f beat %d" % (t, tagged_beat(samples, rate, t, kick_ms, cycle, tag_ms)))


def segments(path, channel=None, kick_ms=10.0, cycle=CYCLE):
    times, samples, rate = kick_onsets(path, channel)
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
        beat = tagged_beat(samples, rate, run[0], kick_ms, cycle)
        print("segment %d start_s %.3f first_beat %d kicks %d period_ms %.3f" % (index, run[0], beat, len(run), period))


def onbeat(path, bpm, channel=0, kick_ms=10.0, cycle=CYCLE):
    times, samples, rate = kick_onsets(path, channel)
    tone, _ = read_mix(path, 1 - channel)
    starts = onsets(tone, rate, 0.0, len(tone) / rate)
    beat = 60.0 / bpm
    for index, start in enumerate(starts):
        end = starts[index + 1] if index + 1 < len(starts) else len(tone) / rate
        # A kick a moment before the tone comes is one of this stretch.
        run = [t for t in times if start - 0.010 <= t < end - 0.010]
        if not run:
            print("stretch %d start_s %.4f kicks 0 first_beat -1 first_ms -1 worst_ms -1" % (index, start))
            continue
        worst = max(abs((t - start) - round((t - start) / beat) * beat) for t in run)
        print("stretch %d start_s %.4f kicks %d first_beat %d first_ms %.2f worst_ms %.2f"
              % (index, start, len(run), tagged_beat(samples, rate, run[0], kick_ms, cycle),
                 (run[0] - start) * 1000.0, worst * 1000.0))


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


def beat_cycle(text):
    n = int(text)
    if not 1 <= n <= MAX_CYCLE:
        raise argparse.ArgumentTypeError("a cycle of 1 to %d beats, not %s" % (MAX_CYCLE, text))
    return n


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=("write", "segments", "kicks", "onbeat", "cue"))
    parser.add_argument("arguments", nargs="*")
    parser.add_argument("--cycle", type=beat_cycle, default=CYCLE)
    parser.add_argument("--kick-ms", type=float, default=10.0)
    parser.add_argument("--side", choices=("L", "R"))
    parser.add_argument("--tone", type=float, default=0.0)
    parser.add_argument("--no-tags", action="store_true")
    parser.add_argument("--tag-ms", type=float, default=20.0)
    parser.add_argument("--channel", type=int)
    parser.add_argument("--first-ms", type=float, default=0.0)
    a = parser.parse_args()
    if a.mode == "write" and len(a.arguments) == 3:
        write(a.arguments[0], float(a.arguments[1]), float(a.arguments[2]), a.kick_ms, a.side, a.tone, not a.no_tags,
              a.cycle, tag_ms=a.tag_ms, first_ms=a.first_ms)
    elif a.mode == "segments" and len(a.arguments) == 1:
        segments(a.arguments[0], a.channel, a.kick_ms, a.cycle)
    elif a.mode == "kicks" and len(a.arguments) == 1:
        kicks(a.arguments[0], a.channel, a.kick_ms, a.cycle, a.tag_ms)
    elif a.mode == "onbeat" and len(a.arguments) == 2:
        onbeat(a.arguments[0], float(a.arguments[1]), a.channel or 0, a.kick_ms, a.cycle)
    elif a.mode == "cue" and len(a.arguments) <= 2:
        cue(a.arguments[0] if a.arguments else "", int(a.arguments[1]) if len(a.arguments) > 1 else 8)
    else:
        parser.error("wrong arguments for " + a.mode)


if __name__ == "__main__":
    main()
