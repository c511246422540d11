#!/usr/bin/env bash
# Deck A's hot cues and loops in the running program, the hot cues kept
# with the track. A 120 BPM kick track whose kicks name their beats by the
# pitch of a tag tone (cue_kicks.py, a cycle of 32 beats) is loaded on deck
# A from its row's menu and played. A click on "locator1-A" at about 4 s and
# on "locator2-A" at about 8 s sets two hot cues (on the nearest beat while
# the mixer's SNAP is on); "loopInA" and "loopOutA" half a second apart make
# a one-beat loop, the auto-loop size's "-" halves it, "loopOnOffA" leaves
# it. In the recorded JACK output one beat repeats every 500 ms, then every
# 250 ms, and the track plays on after it. After a quit (SIGTERM) the
# collection file holds both hot cues (slots 9 and 10 of "cueLoops") on
# their beats within 10 ms; after a new start the track, loaded again and
# played, jumps to the second hot cue's beat at a click on "locator2-A".
# The locator buttons are shown from the "View" menu.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack
here="$(cd "$(dirname "$0")" && pwd)"
kept_prefix=deck_transport
track="$home/Music/transport.wav"
cycle=32
mkdir -p "$home/Music"
python3 "$here/cue_kicks.py" write "$track" 120 40 --cycle "$cycle" || fail "the kick track could not be written"

# stored_hot_cue n: hot cue n's position (ms) in the collection file, or none.
stored_hot_cue() { stored_cue $((8 + $1)); }
has_hot_cue() { [ "$(stored_hot_cue "$1")" != none ]; }

# kicks file: the recording's kicks, "kick T beat B" each.
kicks() { python3 "$here/cue_kicks.py" kicks "$1" --cycle "$cycle" | tee "$1.kicks"; }
keep_recording() { keep_file "$1" "deck_transport_$(basename "$1")"; keep_file "$1.kicks" "deck_transport_$(basename "$1").kicks"; }

# since_play: seconds since the deck was started.
since_play() { awk -v a="$played_at" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }'; }
# wait_till s: the deck plays on until that many seconds after the start.
wait_till() { local left; left=$(awk -v a="$played_at" -v b="$(date +%s.%N)" -v s="$1" 'BEGIN { d = s - (b - a); printf "%.2f", (d > 0 ? d : 0) }'); let_run "$left"; }
# play_a: deck A started, the start's time in $played_at.
play_a() { start_playing A; played_at=$(date +%s.%N); }

# on_beat ms low high: the position lies on a beat (every 500 ms) within 10
# ms, between low and high.
on_beat() { awk -v c="$1" -v lo="$2" -v hi="$3" 'BEGIN { n = int(c / 500 + 0.5); d = c - n * 500; if (d < 0) d = -d; exit !(d <= 10 && c >= lo && c <= hi) }'; }
beat_of() { awk -v c="$1" -v k="$cycle" 'BEGIN { print int(c / 500 + 0.5) % k }'; }

# The first start makes the collection; the track is put into it before the next.
set_window_geometry 0 0 1280 720
start_program
stop_program
[ -f "$collection_file" ] || fail "no collection was made"
sqlite3 "$collection_file" "INSERT INTO Music (name, artist, fullpath, fileName) VALUES ('Transport Kicks', 'Tester', '$track', 'transport.wav');" \
  || fail "the track could not be put into the collection"

start_program
load_on_deck_a
show_locators
echo "loaded; hot cues and a loop are set while it plays"
start_recording "$home/first.wav"
play_a
wait_till 4
click_id locator1-A
wait_until 20 has_hot_cue 1 || { screenshot_window "$home/w.png" && keep_screenshot "$home/w.png" deck_transport_no_cue; fail "no hot cue 1 in the collection file after \"locator1-A\" (at $(since_play) s)"; }
wait_till 8
click_id locator2-A
wait_until 20 has_hot_cue 2 || fail "no hot cue 2 in the collection file after \"locator2-A\""
wait_till 9.1
click_id loopInA
wait_till 9.6
click_id loopOutA
let_run 3.5
screenshot_window "$home/looping.png" && keep_screenshot "$home/looping.png" deck_transport_looping
click_id autoLoopDecrementButtonA
let_run 2.5
click_id loopOnOffA
record_for 2.5
stop_recording
kicks "$home/first.wav" >/dev/null

# The runs of one tag repeating: "beat B period_ms P kicks K" each.
runs=$(awk '
  function flush() { if (count >= 4) printf "beat %d period_ms %d kicks %d\n", tag, gap, count }
  { t = $2; b = $4
    if (seen && b == tag) { g = int((t - last) * 1000 + 0.5); c = int(g / 250 + 0.5) * 250
      if (count == 1 || c == gap) { gap = c; count++ } else { flush(); count = 2; gap = c } }
    else { flush(); count = 1; gap = 0 }
    tag = b; last = t; seen = 1 }
  END { flush() }' "$home/first.wav.kicks")
echo "repeating beats: $runs"
one=$(awk '$4 == 500 { print $2; exit }' <<<"$runs")
[ -n "$one" ] || { keep_recording "$home/first.wav"; fail "no beat repeats every 500 ms (a one-beat loop) in the recording: $runs"; }
half=$(awk -v b="$one" '$2 == b && $4 == 250 { print $2; exit }' <<<"$runs")
# On a busy machine the two clicks can reach the deck a beat further apart
# than they were given, and SNAP then makes a two-beat loop: its beats
# alternate (b, b+1, b, b+1 ...), and halved it is the one-beat loop above.
two_beat_then_halved() {
  awk -v b="$one" -v k="$cycle" '
    { t[NR] = $2; tag[NR] = $4 }
    END {
      for (i = 1; i <= NR; i++) if (tag[i] == b && i + 1 <= NR && tag[i + 1] == b && t[i + 1] - t[i] > 0.45 && t[i + 1] - t[i] < 0.55) break
      if (i < 5) exit 1
      for (j = i - 4; j < i; j++) {
        want = (i - j) % 2 == 0 ? b : (b + 1) % k
        if (tag[j] != want || t[j + 1] - t[j] < 0.45 || t[j + 1] - t[j] > 0.55) exit 1
      }
      exit 0 }' "$home/first.wav.kicks"
}
if [ -z "$half" ] && two_beat_then_halved; then
  echo "the loop's clicks came a beat apart: a two-beat loop on beat $one, halved to one beat"
  half=$one
fi
[ -n "$half" ] || { keep_recording "$home/first.wav"; echo "kicks from the loop on:"; awk -v b="$one" '$4 == b { on = 1 } on' "$home/first.wav.kicks" | head -40; fail "beat $one does not repeat every 250 ms after the loop was halved: $runs"; }
# Left, the loop plays on: the next two beats follow.
awk -v b="$one" -v k="$cycle" '
  { tags[NR] = $4 } END { for (i = 1; i + 2 <= NR; i++) if (tags[i] == b && tags[i + 1] == (b + 1) % k && tags[i + 2] == (b + 2) % k) exit 0; exit 1 }' \
  "$home/first.wav.kicks" || { keep_recording "$home/first.wav"; fail "after the loop the track does not play on from beat $one"; }

stop_program
cue1=$(stored_hot_cue 1)
cue2=$(stored_hot_cue 2)
echo "hot cues after the quit: $cue1 ms and $cue2 ms"
# The clicks came 4 s and 8 s after the check saw the deck start; on a
# loaded machine the program shows the start late, so the deck can be
# further on than the check's clock says. What holds: each cue on a beat,
# the first near 4 s or later, the second about 4 s after it.
on_beat "$cue1" 3000 6500 || fail "hot cue 1 at $cue1 ms is not on a beat near 4 s"
on_beat "$cue2" $(awk -v c="$cue1" 'BEGIN { print c + 3000, c + 5000 }') \
  || fail "hot cue 2 at $cue2 ms is not on a beat about 4 s after hot cue 1"

# A new start: the track loaded again jumps to hot cue 2.
start_program
load_on_deck_a
show_locators
echo "loaded again after the restart"
start_recording "$home/second.wav"
play_a
wait_till 2.2
click_id locator2-A
record_for 2.5
stop_recording
kicks "$home/second.wav" >/dev/null
target=$(beat_of "$cue2")
# The kicks before the click come from the track's start; then the beat of
# hot cue 2 and the two after it, 500 ms apart. A jump that falls inside a
# kick's tag (30 ms of every 500, on a loaded machine now and then) cuts it:
# its tag reads as neither the start's next beat nor hot cue 2's, and the
# two after it are hot cue 2's next ones.
awk -v b="$target" -v k="$cycle" '
  { t[NR] = $2; tag[NR] = $4 }
  END { for (i = 2; i + 2 <= NR; i++) {
          cut = tag[i] != (tag[i - 1] + 1) % k && tag[i] != b
          if ((tag[i] == b || cut) && tag[i - 1] < 8 && tag[i + 1] == (b + 1) % k && tag[i + 2] == (b + 2) % k \
              && t[i + 1] - t[i] > 0.49 && t[i + 1] - t[i] < 0.51 && t[i + 2] - t[i + 1] > 0.49 && t[i + 2] - t[i + 1] < 0.51) exit 0
        }
        exit 1 }' "$home/second.wav.kicks" \
  || { keep_recording "$home/second.wav"; fail "after the restart \"locator2-A\" did not take the deck to beat $target (hot cue 2)"; }
stop_program
echo "hot cues at $cue1 and $cue2 ms came back with the track; a one-beat loop on beat $one was heard, then halved"
