#!/usr/bin/env bash
# The video plug-in following and driving the mix, in the video test edition
# with the stand-in plug-in (its first argument is the stand-in's folder).
# A track dropped on deck A reaches it (trackLoaded 1 <path>), and it hears
# the mixer's faders at its attach and deck A start playing. With its
# crossfader take-over switched on by its View menu command (gains 0 and 1),
# deck A, on the crossfader's side A, is no longer heard in the recorded
# JACK output; switched off, it sounds again. While the stand-in reports
# deck A in use, unticking "Use Video Plugin" asks "Unload video plugin";
# Cancel keeps the plug-in and switches the setting back on. A track of its
# kind dropped on deck B is given to it to analyse first, and the button its
# skin patch brought reaches its Video control. Its "Stand-in
# Shell" command asks the program back: an unknown track's location is
# empty, a take-over record stays the same, the crossfader moves fully left
# at its word, its screen's window is made anew, and a question from a thread
# of its own is refused. It fills
# its native window in the effect line green from a thread of its own, and
# the green goes while View > "FXs" hides the line. Playing,
# deck A's beat clock tells it where it stands in the bar. Quitting unloads
# it and leaves its skin patches in place.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720
install_video_standin "${2:-}"

start_program
wait_for_layout || fail "the skin did not fill the window"
for line in attachShell "setControlFamily 9" activated "wantsNotifications Mixer"; do
  wait_until 30 journal_has "$line" || fail "the stand-in's journal lacks \"$line\": $(journal_lines)"
done
fader_heard() { grep -q '^channelFaderMoved 0 ' "$ONDRIX_STANDIN_JOURNAL"; }
wait_until 30 fader_heard || fail "the stand-in heard no channel fader at its attach: $(journal_lines)"
# The effect sections: both sections' state and the inputs they are fed from.
fx_heard() { grep -q "^$1" "$ONDRIX_STANDIN_JOURNAL"; }
for line in "fxStateChanged 0 " "fxStateChanged 1 " "fxInputChanged -\\?[0-9] 1$" "fxInputChanged -\\?[0-9] 2$"; do
  wait_until 30 fx_heard "$line" || fail "the stand-in heard no \"$line\" of the effect sections at its attach: $(journal_lines)"
done

mkdir -p "$home/Music"
# Kicks at 120 BPM over the tone: the deck's beat clock runs only on a track
# whose analysis found a tempo, and a steady tone has none.
write_beat_wav "$home/Music/tone.wav" 120 60 440
drop_on_deck A "$home/Music/tone.wav" || fail "deck A took no drop"
wait_until 60 journal_has "trackLoaded 1 $home/Music/tone.wav" || fail "the plug-in did not hear deck A's load: $(grep trackLoaded "$ONDRIX_STANDIN_JOURNAL" | paste -sd '|')"

click_id playPauseSlotA
wait_until 30 output_is_loud || fail "deck A is not heard after its play button"
wait_until 20 journal_has "playbackStateChanged deck A there" || fail "the plug-in did not hear deck A start: $(journal_lines)"
wait_until 20 journal_has "beatClockChanged in range" || fail "the plug-in did not hear deck A's beat clock: $(journal_lines)"
echo "deck A plays and the plug-in hears it"

# A track of its kind loaded on deck B is analysed by the plug-in first, over
# its share of the analysis, before the program's own analysis goes on.
write_beat_wav "$home/Music/standin-analyse.wav" 120 20 330
drop_on_deck B "$home/Music/standin-analyse.wav" || fail "deck B took no drop"
wait_until 60 journal_has "trackLoaded 2 $home/Music/standin-analyse.wav" || fail "the plug-in did not hear deck B's load: $(grep trackLoaded "$ONDRIX_STANDIN_JOURNAL" | paste -sd '|')"
wait_until 30 journal_has "analyse standin-analyse.wav task 0 20" || fail "the plug-in was not given deck B's track to analyse first: $(journal_lines)"
echo "the plug-in analysed deck B's track first"

# The button its skin patch brought names its Video control: the control
# names were built again with the plug-in's own at its attach.
wait_for_id ondrixStandinSwitch 30 || fail "the stand-in's switch is not in the skin"
click_id ondrixStandinSwitch
wait_until 20 journal_has "perform StandinScreen 1" || fail "the stand-in's switch did not reach its control: $(journal_lines)"
click_id ondrixStandinSwitch
wait_until 20 journal_has "perform StandinScreen 0" || fail "the stand-in's switch did not reach its control again: $(journal_lines)"
echo "the plug-in's button in the skin reaches its control"

wait_for_id menuBar || fail "no menu bar shows"
read -r mx my mw mh _ <<<"$(skin_bounds menuBar)"
open_view() {
  open_menu $((mx + 15)) $((my + mh / 2)) || return 1
  press_key Right
  wait_until 10 eval 'menu_items | grep -q "^Beatmatcher$"'
}
menu_closed() { ! has_window_named menu; }
view_opens() {
  local try
  for try in 1 2 3; do
    open_view && return 0
    press_key Escape
    wait_until 10 menu_closed || press_key Escape
    settle
  done
  return 1
}
# choose_view_entry text: the View menu's entry chosen once. The menu is
# opened only once the one before has gone and the probe no longer lists its
# entries (a slow program closes it late: a Right pressed into it, or a click
# at its entries' places, would miss). A second click only while the menu
# still shows: a second choice of a switch would switch it back.
choose_view_entry() {
  local try
  wait_until 20 menu_closed || fail "a menu stayed open before \"$1\""
  settle
  view_opens || fail "the \"View\" menu did not open"
  wait_until 10 eval "menu_items | grep -qx '$1'" || fail "the \"View\" menu lacks \"$1\": $(menu_items | paste -sd '|')"
  for try in 1 2 3; do
    click_menu_entry "$1"
    wait_until 20 menu_closed && return 0
  done
  fail "three clicks on \"$1\" left the \"View\" menu open"
}
output_is_silent() {
  record_output 1.5 "$home/silent.wav"
  local rms
  rms=$(audio_stats "$home/silent.wav" | awk '{ for (i = 1; i < NF; i++) if ($i == "rms") print $(i + 1) }')
  echo "output rms $rms"
  awk -v r="$rms" 'BEGIN { exit !(r < 0.001) }'
}

# The take-over: side A's gain 0 silences deck A.
view_opens || fail "the \"View\" menu did not open"
screenshot_window "$home/view_menu.png" 2>/dev/null && keep_screenshot "$home/view_menu.png" video_plugin_events_view_menu
press_key Escape
choose_view_entry "Stand-in Crossfader"
wait_until 20 journal_has "crossfader taken 1" || fail "choosing \"Stand-in Crossfader\" did not reach the plug-in"
wait_until 20 output_is_silent || fail "deck A is still heard with the plug-in's crossfader gains 0 and 1"
echo "the plug-in's crossfader silences deck A"
choose_view_entry "Stand-in Crossfader"
wait_until 20 journal_has "crossfader taken 0" || fail "choosing \"Stand-in Crossfader\" again did not reach the plug-in"
wait_until 20 output_is_loud || fail "deck A stays silent after the take-over ended"
echo "without the take-over deck A sounds again"

# The plug-in asks the program back through its shell.
choose_view_entry "Stand-in Shell"
for line in 'getTrackLocation unknown ""' "getDataSourceRegistry set" "getTakeOverState kept" \
            "getCrossfaderState 0.00" "recreateNativeWindow new window" "getDeckPosition off the message thread -1"; do
  wait_until 20 journal_has "$line" || fail "the stand-in's shell round lacks \"$line\": $(journal_lines)"
done
screenshot_window "$home/shell.png" 2>/dev/null && keep_screenshot "$home/shell.png" video_plugin_events_shell
echo "the plug-in's shell answers and refuses a call from another thread"

# Its native window: the stand-in fills it green from a thread of its own;
# View > "FXs" hides the effect line, and the window with it.
wait_until 30 journal_has "attachNativeWindow given" || fail "the stand-in was given no native window: $(journal_lines)"
journal_has "attachNativeWindow of no window none" || fail "a component that is no native window gave a handle: $(journal_lines)"
wait_until 30 eval 'grep -q "^native window filled green " "$ONDRIX_STANDIN_JOURNAL"' || fail "the stand-in never drew into its window: $(journal_lines)"
wait_for_id ondrixStandinScreen 30 || fail "the stand-in's screen is not in the skin"
read -r sx sy sw sh _ <<<"$(skin_bounds ondrixStandinScreen)"
screen_is_green() {
  screenshot "$home/screen.png" $((sx + 4)) $((sy + 4)) $((sw - 8)) $((sh - 8))
  local r g b
  read -r r g b <<<"$(mean_colour "$home/screen.png")"
  [ "$r" -lt 40 ] && [ "$g" -gt 215 ] && [ "$b" -lt 40 ]
}
screen_not_green() { ! screen_is_green; }
wait_until 20 screen_is_green || { screenshot_window "$home/w.png"; keep_screenshot "$home/w.png" video_plugin_events_no_green; fail "the stand-in's screen does not show green: $(mean_colour "$home/screen.png")"; }
screenshot_window "$home/green.png" 2>/dev/null && keep_screenshot "$home/green.png" video_plugin_events_native_window
choose_view_entry "FXs"
wait_until 20 screen_not_green || fail "the green stayed after View > FXs hid the effect line"
choose_view_entry "FXs"
wait_until 20 screen_is_green || fail "the green did not come back with the effect line"
echo "the stand-in draws into its native window, which hides with the effect line"

# Deck A in use by the plug-in: the unload asks, and Cancel keeps it.
choose_view_entry "Stand-in Deck A Video"
wait_until 20 journal_has "performCommand 131330" || fail "choosing \"Stand-in Deck A Video\" did not reach the plug-in"
title="Tandro DJ Kv Preferences"
click_id preferences
wait_until 30 is_id_shown "window:${title// /_}" || fail "no preferences window"
click_id part:Video
wait_for_id "text:Stand-in_1.0" 30 || fail "the Video page shows no footer \"Stand-in 1.0\""
read -r px py pw ph _ <<<"$(skin_bounds "window:${title// /_}")"
read -r lx ly lw lh _ <<<"$(skin_bounds "text:Use_Video_Plugin:")" || fail "the Video page has no \"Use Video Plugin\" row"
click $((px + pw - 62)) $((ly + lh / 2))
wait_until 30 has_window_named "Unload video plugin" || fail "unticking \"Use Video Plugin\" asked nothing: $(journal_lines)"
journal_has "isDeckInUse 1" || fail "the unload did not ask the plug-in about deck A"
screenshot_window "$home/question.png" 2>/dev/null && keep_screenshot "$home/question.png" video_plugin_events_question
answer_until_gone "Unload video plugin" Escape 20 || fail "the question stayed after Cancel"
journal_has aboutToDetach && fail "Cancel still detached the plug-in: $(journal_lines)"
wait_until 20 output_is_loud || fail "deck A fell silent after the cancelled unload"
wait_for_id "text:Stand-in_1.0" 10 || fail "the Video page lost the plug-in's footer after Cancel"
journal_has destructor && fail "Cancel still unloaded the plug-in: $(journal_lines)"
echo "Cancel kept the plug-in"

stop_program
[ "$(setting "Use Video Plugin")" != 0 ] || fail "\"Use Video Plugin\" is stored off after Cancel"
# Quitting unloads the plug-in but leaves the skin as it is.
journal_has shutdownPlugin || fail "quitting did not unload the plug-in: $(journal_lines)"
journal_has layoutModificationsRemoved && fail "quitting took the plug-in's skin patches out"
fail_on_problems
echo "the video plug-in follows the mix, takes the crossfader over and stays when its unload is cancelled"
