# Shared by the program's app checks: the app-test harness of tests/support
# (a private home, a display of its own, the program started and quit, a
# sound server, input, screenshots, the skin's bounds; see the file).
source "$(dirname "${BASH_SOURCE[0]}")/../../../tests/support/app_harness.sh"

# write_beat_wav file bpm seconds [tone_hz]: a 16-bit stereo 44.1 kHz WAV
# file of short kicks (a 10 ms burst at 60 Hz) on every beat, over a steady
# tone when a frequency is given; its tempo is found by the analysis and its
# waveform is never flat.
write_beat_wav() {
  python3 - "$1" "$2" "$3" "${4:-0}" <<'PY'
import math, struct, sys, wave
path, bpm, seconds, tone, rate = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), 44100
frames = bytearray()
beat = rate * 60.0 / bpm
for i in range(int(seconds * rate)):
    phase = math.fmod(i, beat)
    v = 0.2 * math.sin(2 * math.pi * tone * i / rate) if tone > 0 else 0.0
    if phase < 0.01 * rate:
        v += 0.6 * math.sin(2 * math.pi * 60 * phase / rate) * (1 - phase / (0.01 * rate))
    frames += struct.pack("<hh", int(v * 32000), int(v * 32000))
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
}
