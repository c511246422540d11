#!/usr/bin/env bash
# The maker's Tirvo card chosen as the saved device, through its own driver
# (the stand-in ASIO driver named "Quorvel ASIO Tirvo"), with the card's
# control library (the stand-in libtirvoctl.so) reporting the card absent.
# At start the "plug in and power on" window shows and its second line gains
# a dot every 750 ms. The card is switched on: the window goes within 2 s, the
# driver opens, the card gets its mix (monitors at 0.74 and muted: steps 3
# and 8, mute 1) and the whole mix again one poll later, and the card's file
# keeps the levels. The card's file is damaged before that start (a level
# whose bytes are not UTF-8, the file cut short): the program starts all the
# same, says so, keeps the damaged file beside the new one, and the card gets
# its default mix, which the new file holds. A second start with the card
# off: Escape cancels the wait, and the program says it cannot find the card;
# so does a third with the card's system device ("U46DJ") saved, without
# waiting.
source "$(dirname "$0")/app_test_lib.sh"
[ -f "${TANDRO_ASIO_STANDIN:-}" ] || fail "TANDRO_ASIO_STANDIN does not name the built stand-in driver"
[ -f "${TANDRO_TIRVOCTL_STANDIN:-}" ] || fail "TANDRO_TIRVOCTL_STANDIN does not name the built stand-in control library"
# The JACK server is the device the program falls back on when the card is
# missing, and the notice names it.
sound=(-r 44100 -p 512 -P 6 -C 4)
start_dummy_jack_or_skip "${sound[@]}"

drivers="$home/AsioDrivers"
mkdir -p "$drivers"
cp "$TANDRO_ASIO_STANDIN" "$drivers/tirvo.so"
cat >"$drivers/tirvo.control" <<EOF2
name = Quorvel ASIO Tirvo
inputs = 4
outputs = 6
type = 18
rates = 44100 48000
rate = 44100
preferred = 256
wav = $drivers/out
EOF2
export TANDRO_ASIO_DIR="$drivers"
card="$home/tirvo"
mkdir -p "$card"
cp "$TANDRO_TIRVOCTL_STANDIN" "$card/libtirvoctl.so"
export TANDRO_TIRVOCTL_DIR="$card"
card_is() { printf 'connected = %s\ninput12 = 1\ninput34 = 1\n' "$1" >"$card/libtirvoctl.control"; }
card_is 0
set_window_geometry 0 0 1280 720
mkdir -p "$home/Quorvel"
damaged="$home/damaged.settings"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="volL2" val="0.\377\376"/>\n  <VALUE name="volR2" val="0.2' >"$damaged"
cp "$damaged" "$home/Quorvel/Tirvo.settings"
set_setting audioDeviceManager '<DEVICESETUP deviceType="ASIO" audioOutputDeviceName="Quorvel ASIO Tirvo" audioInputDeviceName="Quorvel ASIO Tirvo"/>'

waiting="Tandro"
has_wait() { has_window_named "$waiting"; }
no_wait() { ! has_window_named "$waiting"; }
shot_wait() {   # file: the waiting window's picture
  local x y w h
  read -r x y <<<"$(window_origin "$waiting")"
  read -r w h <<<"$(window_size "$waiting")"
  [ -n "$x" ] && screenshot "$1" "$x" "$y" "$w" "$h"
}
now_ms() { date +%s%3N; }
start_waiting_program() {
  [ -f "$app_log" ] && mv "$app_log" "$app_log.$start_count"
  start_count=$((start_count + 1))
  "$app" >"$app_log" 2>&1 &
  pid=$!
  wait_until 60 has_wait || { tail -n 20 "$app_log"; fail "no \"plug in and power on\" window at start"; }
  wait_for_window_drawn "$waiting" || fail "the waiting window is not drawn"
}

#------------------------------------------------------------------------------
start_waiting_program
# The window's pictures in the order they come, until one comes back: the
# first line alone (until the first tick), then "Waiting" with 1, 2, 3 and no
# dots, then 1 dot again, 3 s after it first showed. A picture counts once it
# stays for two looks.
# A look grabs the window itself (not the screen): quick enough for a tick.
wait_id=$(window_line "$waiting" | awk '{print $1}')
look() { import -window "$wait_id" "rgb:$home/look.rgb" 2>/dev/null; }
settled_look() { look && cp "$home/look.rgb" "$home/first.rgb" && look && cmp -s "$home/look.rgb" "$home/first.rgb"; }
pictures=0 last_index=-1 came_back=-1 deadline=$((SECONDS + 20))
declare -A seen_at
while [ "$came_back" -lt 0 ] && [ "$SECONDS" -lt "$deadline" ]; do
  # A picture is timed by the look that first finds it, before the picture is
  # kept: writing it out takes long on a loaded machine.
  looked_at=$(now_ms)
  settled_look || continue
  index=-1
  for ((i = 0; i < pictures; i++)); do cmp -s "$home/look.rgb" "$home/picture$i.rgb" && { index=$i; break; }; done
  [ "$index" = "$last_index" ] && [ "$index" -ge 0 ] && continue
  if [ "$index" -lt 0 ]; then
    index=$pictures; pictures=$((pictures + 1))
    cp "$home/look.rgb" "$home/picture$index.rgb"
    seen_at[$index]=$looked_at
    import -window "$wait_id" "$home/wait$index.png" 2>/dev/null && keep_screenshot "$home/wait$index.png" "known_cards_wait$index"
  else
    came_back=$index
    period=$((looked_at - seen_at[$index]))
  fi
  last_index=$index
done
[ "$came_back" -ge 0 ] || fail "the waiting window's pictures never came round again ($pictures seen)"
echo "$pictures pictures, then picture $came_back again after $period ms"
# The first line alone shows only until the first tick, which may come
# before the window is drawn; on a loaded machine a look can miss one of the
# four pictures of the round, but not its length.
[ $((pictures - came_back)) -ge 3 ] || problem "the wait went round $((pictures - came_back)) pictures, not 4 (1, 2, 3 and no dots)"
[ "$period" -ge 2400 ] && [ "$period" -le 4000 ] || problem "the dots went round in $period ms, not 3 s (750 ms a dot)"
no_main() { [ -z "$(window_id)" ]; }
no_main || echo "the main window showed before the card answered"

asked=$(now_ms)
card_is 1
wait_until 10 no_wait || fail "the waiting window stayed after the card answered"
took=$(($(now_ms) - asked))
echo "the window went $took ms after the card answered"
[ "$took" -le 2500 ] || problem "the waiting window went after $took ms, not within 2 s"
wait_for_window "$pid" || fail "no main window after the wait"
wait_until 30 test -s "$drivers/out-44100.wav" || fail "the card's driver did not open: $(tail -n 5 "$app_log")"
screenshot "$home/opened.png"; keep_screenshot "$home/opened.png" known_cards_opened
has_wait && problem "a waiting window shows again after the device opened: $(window_line "$waiting")"

log="$card/libtirvoctl.log"
grep -q " SetMointor12 3 3 1$" "$log" || problem "the card did not get monitors 1-2 at step 3, muted"
grep -q " SetMointor34 8 8 1$" "$log" || problem "the card did not get monitors 3-4 at step 8, muted"
grep -q "Quorvel/Tirvo.settings is unreadable" "$app_log" || problem "the program did not say the card's file is unreadable"
kept=$(ls "$home/Quorvel"/Tirvo.settings.bad-* 2>/dev/null | head -n 1)
[ -n "$kept" ] && cmp -s "$kept" "$damaged" || problem "the damaged card file was not kept beside the new one"
# The full mix again one poll (a second) after the first one.
mix_twice() {
  awk '$2 == "SetOutput56" { t[n++] = $1 } END { for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) { d = t[j] - t[i]; if (d >= 800 && d <= 1600) exit 0 } exit 1 }' "$log"
}
wait_until 10 mix_twice || problem "the card did not get the whole mix again a second later: $(grep -c SetOutput56 "$log") mixes"
file="$home/Quorvel/Tirvo.settings"
stored() { grep -q 'name="volL2" val="0.74"' "$file" 2>/dev/null && grep -q '</PROPERTIES>' "$file"; }
wait_until 10 stored || problem "\"Tirvo.settings\" does not hold volL2 0.74: $(grep -o '<VALUE name="volL2"[^>]*' "$file" 2>/dev/null)"
screenshot "$home/later.png"; keep_screenshot "$home/later.png" known_cards_later
stop_program

#------------------------------------------------------------------------------
# The card off again: Escape cancels the wait.
card_is 0
rm -f "$drivers"/out-*.wav
keep_dummy_jack "${sound[@]}"
start_waiting_program
answer_until_gone "$waiting" Escape 10 || fail "Escape did not close the waiting window"
wait_for_window "$pid" || fail "no main window after the cancelled wait"
said() { grep -q "Unable to find the Tirvo soundcard." "$app_log"; }
wait_until 30 said || problem "the program did not say it cannot find the card: $(tail -n 5 "$app_log")"
notice_shot() {
  local x y w h
  read -r x y <<<"$(window_origin "Audio device")"
  read -r w h <<<"$(window_size "Audio device")"
  screenshot "$home/notice.png" "$x" "$y" "$w" "$h" && keep_screenshot "$home/notice.png" known_cards_not_found
}
# Without the notice, what shows instead: the windows top first with their
# map states, the whole screen, the JACK server, and the program's words.
no_notice() {
  local id
  echo "the program's windows, top first:"
  xwininfo -root -children 2>/dev/null | grep '^ *0x' | while read -r id _; do
    echo "  $(xwininfo -id "$id" 2>/dev/null | sed -n 's/^xwininfo: Window id: //p;s/^ *Map State: /    map state /p;s/^ *-geometry /    at /p' | paste -sd ' ')"
  done
  screenshot "$home/no_notice.png" && keep_screenshot "$home/no_notice.png" known_cards_no_notice
  jack_answers && echo "the JACK server answers" || { echo "the JACK server does not answer; its log ends:"; tail -n 20 "$home/jackd.log"; }
  echo "the program's log:"; tail -n 20 "$app_log"
  problem "no \"Audio device\" notice"
}
wait_for_window_drawn "Audio device" && notice_shot || no_notice
[ -s "$drivers/out-44100.wav" ] && problem "the card's driver opened although the card was off"
stop_program

#------------------------------------------------------------------------------
# The card's system device saved, the card off: no wait, the same words.
set_setting audioDeviceManager '<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="U46DJ" audioInputDeviceName="U46DJ"/>'
keep_dummy_jack "${sound[@]}"
start_program
wait_until 30 said || problem "for the saved \"U46DJ\" the program did not say it cannot find the card: $(tail -n 5 "$app_log")"
has_wait && problem "the card's system device waited for the card"
stop_program
fail_on_problems
echo "the Tirvo card's wait shows, counts its dots, ends when the card answers, and the card gets its mix"
