#!/usr/bin/env bash
# The sound server stops while a deck plays: the program says that the audio
# device stopped and where another one is chosen, nothing hangs, and the
# collection keeps its track. The server starts again under the same name at
# another rate and buffer size: without a click on anything the program's
# ports come back within 5 s, the deck's tone is heard at its own pitch at the
# new rate, the box now says "Sound is back on "system"." (once: it takes the
# stopped box's place), and the Audio page shows the server's new buffer
# size, which the server sets. A quit still ends with exit code 0.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack -r 44100 -p 512

tone_collection

start_program
wait_for_layout || fail "the skin did not fill the window"
# The program's JACK client carries its name.
JACK_NO_START_SERVER=1 timeout 10 jack_lsp 2>/dev/null | grep -q '^TandroDeck:out_1$' || fail "no port TandroDeck:out_1: $(JACK_NO_START_SERVER=1 timeout 10 jack_lsp 2>&1 | head -n 12 | tr '\n' ' ')"
choose_from_first_row_menu "Load in Player A"
has_window_named "Track Loading Error" && fail "the deck refused the track"

# Deck A plays: the tone reaches the output.
plays() {
  record_output 0.5 "$home/playing.wav"
  audio_stats "$home/playing.wav" | awk '{ exit !($10 > 0.01) }'
}
# The deck analyses the track it loads: the analysis file shows the load.
wait_until 60 test -e "$home/Music/Quorvel/Peak/tone.wav.analysis" || fail "\"Load in Player A\" loaded nothing"
click_id playPauseSlotA
wait_until 30 plays || fail "deck A's tone did not reach the output: $(audio_stats "$home/playing.wav")"

# The server goes while the deck plays.
kill -TERM "$jack_pid"
wait "$jack_pid" 2>/dev/null
jack_pid=""
# The warning is a box titled with the program's name.
wait_for_window_drawn "Tandro DJ Kv" || { screenshot "$home/stopped.png"; keep_screenshot "$home/stopped.png" jack_stopped; fail "no word that the audio device stopped"; }
screenshot "$home/stopped.png"
keep_screenshot "$home/stopped.png" jack_stopped
has_ended "$pid" && fail "the program ended when the sound server stopped"
grep -qF 'It is opened again by itself as soon as it answers. To play through another device, choose it in Preferences > Audio.' "$app_log" \
  || problem "the stopped box does not say where another device is chosen"

# Still answering: the collection is there.
[ "$(collection_query "SELECT name FROM Music WHERE fileName = 'tone.wav';")" = Tone ] || fail "the collection lost its track"

# Back under the same name, at another rate and buffer size; nothing is clicked.
start_dummy_jack -r 48000 -p 1024
back=$(date +%s.%N)
wait_until 30 plays || fail "after the server came back deck A's tone is not heard: $(audio_stats "$home/playing.wav")"
heard=$(date +%s.%N)
# The recording held 0.5 s of sound: the sound was there at its start.
took=$(awk -v b="$back" -v h="$heard" 'BEGIN { printf "%.2f", h - b - 0.5 }')
echo "the sound came back $took s after the server"
awk -v t="$took" 'BEGIN { exit !(t <= 5.0) }' || problem "the sound came back $took s after the server, not within 5 s"
read -r _ _ _ _ _ rate _ <<<"$(audio_stats "$home/playing.wav")"
[ "$rate" = 48000 ] || problem "the recording's rate is $rate, not the server's 48000"
# At its own pitch: played as if the rate were still 44100 Hz the tone would
# sound at 404 Hz.
levels=$(tone_levels "$home/playing.wav" 0 0.5 440 404)
echo "$levels"
awk '$2 == 440 { own = $3 } $2 == 404 { low = $3 } END { exit !(own > low + 10) }' <<<"$levels" \
  || problem "the tone is not at its own 440 Hz at the new rate: $(echo $levels)"

told_back() { grep -qF 'Sound is back on "system".' "$app_log"; }
wait_until 10 told_back || problem "the program does not say that the sound is back"
[ "$(grep -cF 'Sound is back on "system".' "$app_log")" = 1 ] || problem "the sound's return is said $(grep -cF 'Sound is back on' "$app_log") times"
# The stopped box gave way to the one that says the sound is back.
one_box() { [ "$(window_count_named "Tandro DJ Kv")" = 1 ]; }
wait_until 10 one_box || problem "$(window_count_named "Tandro DJ Kv") boxes are open, not one"
screenshot "$home/back.png"
keep_screenshot "$home/back.png" jack_stopped_back
answer_until_gone "Tandro DJ Kv" Return || fail "the box that says the sound is back did not go"

# The Audio page follows the server: its buffer size, which it cannot change.
click_id preferences
wait_for_id "part:Audio" || fail "the preferences window shows no \"Audio\" button"
click_id "part:Audio"
wait_for_id "part:bufferSizeNote" || problem "the Audio page does not say that the JACK server sets the buffer size"
read -r px py <<<"$(window_origin "Tandro DJ Kv Preferences")"
read -r pw ph <<<"$(window_size "Tandro DJ Kv Preferences")"
[ -n "$px" ] && screenshot "$home/page.png" "$px" "$py" "$pw" "$ph" && keep_screenshot "$home/page.png" jack_stopped_page
click_id preferences

stop_program
[ "$(collection_query "SELECT count(*) FROM Music;")" = 1 ] || fail "the collection changed on the way out"
fail_on_problems
echo "the stopped device is reported, comes back by itself at the server's new rate, and the program goes on"
