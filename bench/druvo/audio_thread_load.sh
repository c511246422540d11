#!/usr/bin/env bash
# The audio thread's share of a core in the running program, as a DJ sets it
# up: two 5-minute 192 kbps MP3s of generated music (kicks, hats, bass, pads
# and an arpeggio) on decks A and B, key lock on (the pitch mode as at the
# start), the pitch range at 8 % and both sliders at their end (+8 %), both
# playing, on a private JACK dummy server at 44.1 kHz and 512 frames.
#
#   bench/druvo/audio_thread_load.sh build/src/app/TandroDeck_artefacts/Release/TandroDeck
#
# Environment: WINDOW_SECONDS (20) the window over which the threads' CPU
# time is read from /proc/PID/task/*/stat, ROUNDS (3) how many windows;
# PERF_SECONDS (0: none) records the audio thread's profile that long with
# perf (call graphs by frame pointer; PERF_CALL_GRAPH="" for none, or
# "--call-graph dwarf") into
# PERF_OUT (perf.data in the current folder); HOLD=1 keeps the program
# playing until this script is stopped (its pid and the audio thread's are
# printed); BESIDE, a command run at the start of each window, side by side
# with the program under the same load (the session benchmark:
# BESIDE="build/bench/bench_druvo --benchmark_filter=BM_SessionAsPlayed"),
# its output printed after the window's figures. Not an app check: a measurement, kept beside the benchmarks.
# Needs lame and sox.
source "$(dirname "$0")/../../src/app/tests/app_test_lib.sh"
here="$(cd "$(dirname "$0")/../../src/app/tests" && pwd)"
window=${WINDOW_SECONDS:-20}
rounds=${ROUNDS:-3}
out_dir=$PWD

# write_music file bpm seed: 16 bars of generated music at that tempo as a
# 16-bit stereo 44.1 kHz WAV file (seed: which chords).
write_music() {
  python3 - "$@" <<'PY'
import math, random, struct, sys, wave
path, bpm, seed = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
rate, bars = 44100, 16
random.seed(seed)
spb = 60.0 / bpm * rate
n = int(bars * 4 * spb)
roots = [random.choice([45, 48, 50, 52, 53, 55, 57]) for _ in range(4)]
def hz(m): return 440.0 * 2 ** ((m - 69) / 12)
L = [0.0] * n; R = [0.0] * n
def add(start, length, f):
    for i in range(int(length)):
        if start + i >= n: break
        l, r = f(i / rate, start + i)
        L[start + i] += l; R[start + i] += r
for b in range(bars * 4):
    s0 = int(b * spb)
    def kick(t, _):
        v = 0.7 * math.sin(2 * math.pi * (50 + 80 * math.exp(-t * 40)) * t) * math.exp(-t * 25)
        return v, v
    add(s0, 0.15 * rate, kick)
    def hat(t, _):
        v = 0.12 * (random.random() * 2 - 1) * math.exp(-t * 120)
        return 0.7 * v, v
    add(int(s0 + spb / 2), 0.04 * rate, hat)
    root = roots[(b // 16) % 4]
    for k in range(2):
        f = hz(root - 12 + (7 if k else 0))
        add(int(s0 + k * spb / 2), spb / 2, lambda t, _, f=f: (lambda v: (v, v))(0.25 * math.sin(2 * math.pi * f * t) * min(1, t * 200) * math.exp(-t * 6)))
    chord = [root + 12, root + 15 + (1 if (b // 16) % 2 else 0), root + 19]
    def pad(_, s):
        t = s / rate
        v = sum(math.sin(2 * math.pi * hz(m) * t * (1.0 + d)) for m in chord for d in (-0.002, 0.002)) * 0.025
        return v, 0.9 * v
    add(s0, spb, pad)
    for k in range(4):
        f, w = hz(chord[(b + k) % 3] + 12), (0.6, 1.0) if k % 2 else (1.0, 0.6)
        add(int(s0 + k * spb / 4), spb / 4, lambda t, _, f=f, w=w: (lambda v: (v * w[0], v * w[1]))(0.08 * math.sin(2 * math.pi * f * t) * math.exp(-t * 12)))
out = bytearray()
for l, r in zip(L, R):
    out += struct.pack("<hh", int(max(-1, min(1, l)) * 30000), int(max(-1, min(1, r)) * 30000))
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(out))
PY
}

# write_mp3 file bpm seed: five minutes of that music at 192 kbps.
write_mp3() {
  write_music "$home/bars.wav" "$2" "$3" || fail "the music could not be made"
  sox "$home/bars.wav" "$home/long.wav" repeat 10 trim 0 300 || fail "sox failed"
  lame --quiet -b 192 --cbr "$home/long.wav" "$1" || fail "lame failed"
  rm -f "$home/bars.wav" "$home/long.wav"
}

start_dummy_jack
set_window_geometry 0 0 1280 720
start_program
stop_program
write_mp3 "$home/Music/one.mp3" 124 1
write_mp3 "$home/Music/two.mp3" 128 2
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES
  ('One', 'Tester', '$home/Music/one.mp3', 'one.mp3'),
  ('Two', 'Tester', '$home/Music/two.mp3', 'two.mp3');" || fail "the tracks could not be put into the collection"
set_setting pitchRangePlayerAv2 2   # 8 % on both decks
set_setting pitchRangePlayerBv2 2

source "$here/deck_checks.sh"
start_program
load_rows_on_decks A B
play A
play B
# Each slider pulled past its end: +8 % (the deck plays faster downwards).
for deck in A B; do
  read -r x y w h _ <<<"$(skin_bounds "pitchSlider$deck")"
  drag $((x + w / 2)) $((y + h / 2)) $((x + w / 2)) $((y + h + 60))
  settle
done
screenshot_window "$out_dir/audio_thread_load.png"

# Each thread's utime + stime (clock ticks) by thread id: "tid ticks name".
thread_ticks() {
  local stat tid rest
  for stat in /proc/"$pid"/task/*/stat; do
    tid=${stat%/stat}; tid=${tid##*/}
    rest=$(cat "$stat" 2>/dev/null) || continue
    # Fields after the name in parentheses: state is field 3, utime 14, stime 15.
    local name=${rest#*(}; name=${name%)*}
    local fields=(${rest##*) })
    echo "$tid $((fields[11] + fields[12])) ${name// /_}"
  done
}
hz=$(getconf CLK_TCK)
audio_tid=""
for round in $(seq 1 "$rounds"); do
  beside_pid=""
  if [ -n "${BESIDE:-}" ]; then
    bash -c "$BESIDE" >"$home/beside.log" 2>&1 &
    beside_pid=$!
  fi
  thread_ticks | sort >"$home/before"
  start=$(date +%s.%N)
  sleep "$window"
  thread_ticks | sort >"$home/after"
  end=$(date +%s.%N)
  echo "round $round: $(uptime | sed 's/.*load/load/')"
  join "$home/before" "$home/after" | awk -v hz="$hz" -v s="$start" -v e="$end" \
    '{ share = ($4 - $2) / hz / (e - s) * 100; if (share >= 0.05) printf "  %6.2f %%  %s (%s)\n", share, $3, $1 }' | sort -rn
  # The audio thread: JACK's client thread bears the program's name; the
  # busiest such thread other than the message thread (whose id is the
  # program's).
  audio_tid=$(join "$home/before" "$home/after" | awk -v p="$pid" '$1 != p && $3 == "TandroDeck" { print $4 - $2, $1 }' |
              sort -rn | awk '{ print $2; exit }')
  join "$home/before" "$home/after" | awk -v hz="$hz" -v s="$start" -v e="$end" -v t="$audio_tid" \
    '$1 == t { printf "audio thread: %.2f %% of a core\n", ($4 - $2) / hz / (e - s) * 100 }'
  if [ -n "$beside_pid" ]; then
    wait "$beside_pid"
    echo "beside:"; grep -E "^BM_|rror" "$home/beside.log"
  fi
done
echo "program $pid, audio thread $audio_tid"

if [ "${PERF_SECONDS:-0}" -gt 0 ]; then
  perf record ${PERF_CALL_GRAPH--g} -t "$audio_tid" -o "${PERF_OUT:-$out_dir/perf.data}" -- sleep "$PERF_SECONDS" \
    || echo "perf record failed"
fi
if [ "${HOLD:-0}" = 1 ]; then
  echo "holding; stop this script to end"
  while kill -0 "$pid" 2>/dev/null; do sleep 5; done
fi
stop_program
