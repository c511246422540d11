# What the app checks hear of the program's JACK output (mix.sh,
# key_lock.sh, first_mix.sh), sourced after app_test_lib.sh:
#
#   measure name                 1.5 s recorded; tone440, tone660, below150
#   hear name condition message  measures until the condition holds (20 s)
#   step_failed name message     the step's recording, a screenshot and the
#                                logs kept, then fail
#   keep_recording file          a recording kept
#   tone_of file, listen name    a channel's frequency; a recording of it
#   crossfade left|right|centre, fader_a down|up
#                                the mixer's controls moved as a DJ does
#   lit file                     a meter picture's brightness (0 to 1)
#   level_table file secs hz...  the tones' levels in each quarter second
#   heard_edges table col col    where a tone starts, another comes in and
#                                the first is gone
#   tone_unbroken file           a 660 Hz tone heard in every 10-ms window
#                                at its level and without a click
#
# A check sets kept_prefix (its name, "mix") before a step fails: what it
# keeps goes to the build's app-screenshots folder as <kept_prefix>_<name>.*.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
kept="${TANDRO_APP_SCREENSHOTS:-}"
kept_prefix=${kept_prefix:-check}

# measure name: records 1.5 s of the output as $home/<name>.wav and sets
# tone440, tone660 and below150 (dB against a full-scale sine, the channels'
# mean) from its last 1.3 s, after any ramp of the change before.
measure() {
  record_output 1.5 "$home/$1.wav"
  local levels
  levels=$(tone_levels "$home/$1.wav" 0.2 1.5 440 660 below:150) \
    || fail "measuring $1: $levels"
  tone440=$(awk '$1 == "tone" && $2 == 440 { print $3 }' <<<"$levels")
  tone660=$(awk '$1 == "tone" && $2 == 660 { print $3 }' <<<"$levels")
  below150=$(awk '$1 == "below" { print $3 }' <<<"$levels")
  echo "$1: 440 Hz $tone440 dB, 660 Hz $tone660 dB, below 150 Hz $below150 dB"
}

# keep_recording file: the recording goes to the build's app-screenshots
# folder as <kept_prefix>_<its name>.
keep_recording() {
  [ -n "$kept" ] || return 0
  mkdir -p "$kept" && cp "$1" "$kept/${kept_prefix}_$(basename "$1")"
}

# step_failed name message: keeps the step's recording (when it made one), a
# screenshot of the window and the program's and the sound server's output,
# then fails.
step_failed() {
  if [ -n "$kept" ]; then
    mkdir -p "$kept"
    cp "$home/$1.wav" "$kept/${kept_prefix}_$1.wav" 2>/dev/null
    cp "$app_log" "$kept/${kept_prefix}_$1.log" 2>/dev/null
    cp "$home/jackd.log" "$kept/${kept_prefix}_$1.jackd.log" 2>/dev/null
    screenshot_window "$home/$1.png" && keep_screenshot "$home/$1.png" "${kept_prefix}_$1"
  fi
  fail "$2"
}

# hear name condition message [-v name=value]...: measures the output until
# the awk condition over tone440, tone660, below150 and the given variables
# holds (20 s at most: a click reaches the mixer through the program's
# message loop, which a loaded machine runs late); else keeps the step's last
# recording and fails with the message and the levels.
holds() {
  local condition=$1; shift
  awk -v t440="$tone440" -v t660="$tone660" -v low="$below150" "$@" "BEGIN { exit !($condition) }"
}
hear() {
  local name=$1 condition=$2 message=$3 deadline=$((SECONDS + 20)); shift 3
  until measure "$name" && holds "$condition" "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      xdotool mousemove 5 700   # the screenshot shows no control under the pointer
      step_failed "$name" "$message (440 Hz $tone440 dB, 660 Hz $tone660 dB, below 150 Hz $below150 dB)"
    fi
  done
}

# tone_of file: the right channel's frequency (Hz) from its rising zero
# crossings, each placed between its two samples.
tone_of() {
  python3 - "$here" "$1" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import kick_timing
channels, rate, samples = kick_timing.read_float_wav(sys.argv[2])
x = samples[1::channels]
ups = [i - 1 + x[i - 1] / (x[i - 1] - x[i]) for i in range(1, len(x)) if x[i - 1] < 0.0 <= x[i]]
print("%.2f" % ((len(ups) - 1) * rate / (ups[-1] - ups[0])) if len(ups) > 2 else "0")
PY
}

# listen name: records 2 s and sets tone to the right channel's frequency;
# while the deck is still silent (its start), it records again, five tries.
listen() {
  local try
  for try in 1 2 3 4 5; do
    let_run 0.5   # the stretcher's and the glide's start are not measured
    record_output 2 "$home/$1.wav"
    tone=$(tone_of "$home/$1.wav")
    [ "$tone" != 0 ] && break
  done
  echo "$1: the tone at $tone Hz"
}

# near value expected tolerance (a fraction): the value lies that close.
near() {
  awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { exit !(v >= e * (1 - t) && v <= e * (1 + t)) }'
}

# crossfade left|right|centre: the crossfader pressed where it can be taken
# and dragged past an end; a double-click brings it back to the centre.
crossfade() {
  local x y w h mx my
  read -r x y w h _ <<<"$(skin_bounds crossfader)"
  mx=$((x + w / 2 - 5)) my=$((y + h / 2))
  case "$1" in
    left) drag "$mx" "$my" $((x - 40)) "$my" ;;
    right) drag "$mx" "$my" $((x + w + 40)) "$my" ;;
    *) click "$mx" "$my" 1; xdotool click --repeat 2 --delay 80 1 ;;
  esac
}

# fader_a down|up: channel A's fader dragged below its end, or double-clicked
# back to its top.
fader_a() {
  local x y w h mx my
  read -r x y w h _ <<<"$(skin_bounds faderA)"
  mx=$((x + (w - 10) / 2)) my=$((y + h / 2))
  if [ "$1" = down ]; then
    drag "$mx" "$my" "$mx" $((y + h + 40))
  else
    click "$mx" "$my" 1
    xdotool click --repeat 2 --delay 80 1
  fi
}

# lit file: the mean brightness (0 to 1) of a meter's picture.
lit() { convert "$1" -colorspace Gray -format '%[fx:mean]' info:; }

# level_table file seconds hz...: one line a quarter second of the recording's
# first seconds, "<from> <dB of the first hz> <dB of the next>..."; it ends
# early where the recording does, at its last whole quarter: the few
# milliseconds of a last part quarter spread a loud tone over every frequency.
level_table() {
  local file=$1 seconds=$2 i from out line hz quarters; shift 2
  quarters=$((seconds * 4))
  local whole; whole=$(soxi -D "$file" 2>/dev/null | awk '{ printf "%d", $1 * 4 }')
  [ -n "$whole" ] && [ "$whole" -lt "$quarters" ] && quarters=$whole
  for i in $(seq 0 $((quarters - 1))); do
    from=$(awk -v i="$i" 'BEGIN { printf "%.2f", i * 0.25 }')
    out=$(tone_levels "$file" "$from" "$(awk -v f="$from" 'BEGIN { printf "%.2f", f + 0.25 }')" "$@") || break
    line=$from
    for hz in "$@"; do
      line+=" $(awk -v hz="$hz" '$1 == "tone" && $2 == hz { print $3 }' <<<"$out")"
    done
    echo "$line"
  done
}

# heard_edges table first other [from]: in a level table, "start mix_in
# gone" of the tones in columns first and other (2 for the first frequency
# given to level_table): where the first tone is first heard (above -50 dB,
# from the given second on), where the other then comes in (half a second
# later at the soonest: the first tone's onset spreads over every frequency
# of its quarter second), and where the first is last heard (the end of that
# quarter second). A single quarter second heard apart from the tone's run
# is not the tone: a dropout of the dummy sound server on a loaded machine
# spreads a click over every frequency of its quarter second.
heard_edges() {
  awk -v fc="$2" -v sc="$3" -v from="${4:-0}" '
    $1 < from { next }
    start == "" && $fc > -50 { start = $1 }
    start != "" && $1 >= start + 0.5 && mix_in == "" && $sc > -50 { mix_in = $1 }
    start != "" && $fc > -50 && (last == "" || $1 <= last + 0.25 || heard_before) { last = $1 }
    { heard_before = start != "" && $fc > -50 }
    END { print start, mix_in, last + 0.25 }' "$1"
}

# tone_unbroken recording [channel]: a 660 Hz tone (above 300 Hz: kicks are
# below, filtered out) on that channel of the recording (0 unless told) in
# every 10-ms window within 3 dB of its median, and no click (no step between
# two samples larger than the tone's own steepest). A step at the edge of a
# sound-server period within four periods of an overrun the recorder told of
# ($home/recorder.log) is the busy machine's (a cycle repeated or skipped in
# the recording, the level whole), not the program's: it is counted apart.
tone_unbroken() {
  python3 - "$here" "$1" "$home/recorder.log" "${2:-0}" <<'PY'
import math, os, sys
sys.path.insert(0, sys.argv[1])
period, xruns = 0, []
for line in (open(sys.argv[3]) if os.path.exists(sys.argv[3]) else []):
    f = line.split()
    if f[:1] == ["period"]:
        period = int(f[1])
    elif f[:1] == ["xrun"]:
        xruns.append(int(f[1]))
import kick_timing
channels, rate, samples = kick_timing.read_float_wav(sys.argv[2])
channel = int(sys.argv[4])
x = [samples[i + channel] for i in range(0, len(samples) - channel, channels)]
# A second-order high-pass at 300 Hz (bilinear Butterworth).
w = math.tan(math.pi * 300.0 / rate); q = 1 / math.sqrt(2)
n = 1 / (1 + w / q + w * w)
b0, b1, b2 = n, -2 * n, n
a1, a2 = 2 * (w * w - 1) * n, (1 - w / q + w * w) * n
y, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
for v in x:
    o = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
    x2, x1, y2, y1 = x1, v, y1, o
    y.append(o)
skip = rate // 10   # the filter's start
y = y[skip:]
win = rate // 100
levels = []
for i in range(0, len(y) - win, win):
    s = sum(v * v for v in y[i:i + win]) / win
    levels.append(10 * math.log10(s) if s > 0 else -200.0)
median = sorted(levels)[len(levels) // 2]
low = min(levels)
peak = max(abs(v) for v in y)
# A sine of peak p steps by at most p * 2 pi f / rate between two samples.
allowed = peak * 2 * math.pi * 660 / rate * 1.5 + 0.002
def overrun(i):   # i: a sample of the recording
    return period > 0 and 0 <= i % period < 8 and any(abs(i - x) <= 4 * period for x in xruns)
steepest, clicks, excused, first_click = 0.0, 0, 0, 0
for i in range(1, len(y)):
    d = abs(y[i] - y[i - 1])
    steepest = max(steepest, d)
    if d > allowed:
        if overrun(i + skip):
            excused += 1
        else:
            clicks += 1
            first_click = first_click or i
print("windows %d median %.2f dB lowest %.2f dB at %.2f s steepest step %.4f (a 660 Hz sine of its peak: %.4f); "
      "%d steps above it%s, %d more at the edges of %d server overruns"
      % (len(levels), median, low, levels.index(low) * 0.01 + 0.1, steepest, allowed, clicks,
         " (the first at %.4f s)" % ((first_click + skip) / rate) if clicks else "", excused, len(xruns)))
sys.exit(0 if median > -40 and low > median - 3 and clicks == 0 else 1)
PY
}
