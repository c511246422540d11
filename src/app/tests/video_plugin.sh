#!/usr/bin/env bash
# The video plug-in as a DJ who installed it meets it, in the video test
# edition with the stand-in plug-in (its first argument is the stand-in's
# folder), registered in the private HOME's plug-in registry and copied into
# the plug-in folder. At start the program loads it: the stand-in's journal
# shows initPluginInstance, attachShell and setControlFamily 9, and a track
# dropped on deck A reaches it (trackLoaded 1 <path>). The View
# menu shows "Stand-in Screen" right after "Full Screen"; choosing it
# reaches the plug-in (performCommand 131328). The plug-in's skin patch, a
# magenta block in the effect line, shows on screen; its records marked
# skipped or of an unknown kind are passed over. The Video page of the
# preferences shows the footer "Stand-in 1.0". Unticking "Use Video Plugin"
# there unloads the plug-in: the entry and the block go, the journal ends
# with aboutToDetach, the deactivation, the destructor and shutdownPlugin,
# and the settings file's "Plugin Settings Blob" holds the stand-in's own
# hidden setting.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720
install_video_standin "${2:-}"

start_program
wait_for_layout || fail "the skin did not fill the window"
for line in 'initPluginInstance ""' attachShell "setControlFamily 9" activate "setAliasRegistry set"; do
  wait_until 30 journal_has "$line" || fail "the stand-in's journal lacks \"$line\": $(paste -sd '|' "$ONDRIX_STANDIN_JOURNAL" 2>/dev/null)"
done
echo "loaded: $(paste -sd '|' "$ONDRIX_STANDIN_JOURNAL")"

# The plug-in follows the decks: a track dropped on deck A reaches it.
mkdir -p "$home/Music"
write_tone "$home/Music/tone.wav" 440 5
drop_on_deck A "$home/Music/tone.wav" || fail "deck A took no drop"
wait_until 60 journal_has "trackLoaded 1 $home/Music/tone.wav" || fail "the plug-in did not hear deck A's load: $(grep trackLoaded "$ONDRIX_STANDIN_JOURNAL" | paste -sd '|')"
echo "deck A's load reached the plug-in"

# The skin patch: a magenta block in the effect line (its middle is the
# stand-in's native window; its left edge shows the block).
wait_for_id ondrixStandinBlock 30 || fail "the stand-in's block does not show: $(grep -c . "$probe_file") probe lines"
block_magenta() {
  local bx by bw bh
  read -r bx by bw bh _ <<<"$(skin_bounds ondrixStandinBlock)" || return 1
  screenshot "$home/block.png" $((bx + 2)) $((by + 2)) 24 $((bh - 4)) && [ "$(mean_colour "$home/block.png")" = "255 0 255" ]
}
wait_until 20 block_magenta || fail "the stand-in's block is not magenta: $(mean_colour "$home/block.png")"
for passed_over in ondrixSkippedBlock ondrixUnknownKindBlock; do
  is_id_shown "$passed_over" && fail "the stand-in's record \"$passed_over\" (skipped, or of an unknown kind) was applied"
done
read -r fx fy fw fh _ <<<"$(skin_bounds fxLine)"
screenshot "$home/fxline.png" "$fx" "$fy" "$fw" "$fh"
keep_screenshot "$home/fxline.png" video_plugin_fx_line

# The View menu, the second of the bar.
wait_for_id menuBar || fail "no menu bar shows"
read -r mx my mw mh _ <<<"$(skin_bounds menuBar)"
open_view() {
  open_menu $((mx + 15)) $((my + mh / 2)) || return 1
  press_key Right
  wait_until 10 eval 'menu_items | grep -q "^Beatmatcher$"'
}
open_view || fail "the \"View\" menu did not open"
standin_after_full_screen() { menu_items | grep -A1 '^Full Screen' | tail -n 1 | grep -qx "Stand-in Screen"; }
wait_until 10 standin_after_full_screen || fail "the \"View\" menu shows: $(menu_items | paste -sd '|')"
echo "View: $(menu_items | paste -sd '|')"
click_menu_entry "Stand-in Screen"
wait_until 20 journal_has "performCommand 131328" || fail "choosing \"Stand-in Screen\" did not reach the plug-in"
echo "\"Stand-in Screen\" reached the plug-in"

# The Video page with the plug-in's footer.
title="Tandro DJ Kv Preferences"
click_id preferences
wait_until 30 is_id_shown "window:${title// /_}" || fail "no preferences window"
click_id part:Video
wait_for_id "text:Stand-in_1.0" 30 || fail "the Video page shows no footer \"Stand-in 1.0\": $(grep '^text:' "$probe_file" | cut -d' ' -f1 | paste -sd '|')"
read -r px py pw ph _ <<<"$(skin_bounds "window:${title// /_}")"
screenshot "$home/video_page.png" "$px" "$py" "$pw" "$ph"
keep_screenshot "$home/video_page.png" video_plugin_video_page

# "Use Video Plugin" off: its toggle stands 62 pixels in from the page's right edge.
read -r lx ly lw lh _ <<<"$(skin_bounds "text:Use_Video_Plugin:")" || fail "the Video page has no \"Use Video Plugin\" row"
click $((px + pw - 62)) $((ly + lh / 2))
for line in aboutToDetach deactivate destructor shutdownPlugin; do
  wait_until 30 journal_has "$line" || fail "after unticking, the journal lacks \"$line\": $(paste -sd '|' "$ONDRIX_STANDIN_JOURNAL")"
done
[ "$(tail -n 1 "$ONDRIX_STANDIN_JOURNAL")" = shutdownPlugin ] || fail "the journal does not end with shutdownPlugin: $(tail -n 3 "$ONDRIX_STANDIN_JOURNAL" | paste -sd '|')"
order=$(grep -xE 'aboutToDetach|deactivate|destructor|shutdownPlugin' "$ONDRIX_STANDIN_JOURNAL" | paste -sd ' ')
[ "$order" = "aboutToDetach deactivate destructor shutdownPlugin" ] || fail "the unload ran as: $order"
block_gone() { ! is_id_shown ondrixStandinBlock; }
wait_until 20 block_gone || fail "the stand-in's block stayed after the unload"
echo "unloaded: $(tail -n 4 "$ONDRIX_STANDIN_JOURNAL" | paste -sd '|')"

# The preferences reopen at the Video page after the unload; the DJ closes them.
prefs_shown() { is_id_shown "window:${title// /_}"; }
wait_until 10 prefs_shown || true
prefs_gone() { ! prefs_shown; }
for try in 1 2 3; do
  prefs_shown || break
  click_id preferences
  wait_until 10 prefs_gone && break
done
prefs_gone || fail "the preferences window does not close"
open_view || fail "the \"View\" menu did not open after the unload"
no_entry() { menu_items | grep -q '^Full Screen' && ! menu_items | grep -q "Stand-in Screen"; }
wait_until 10 no_entry || fail "after the unload the \"View\" menu shows: $(menu_items | paste -sd '|')"
press_key Escape

stop_program
# The framework writes a value that is an XML document as the element's content.
blob=$(sed -n '/<VALUE name="Plugin Settings Blob"/,/<\/VALUE>/p' "$settings_file")
echo "Plugin Settings Blob: $(echo "$blob" | paste -sd ' ')"
[[ "$blob" == *"Stand-in Token"* && "$blob" == *4242* ]] || fail "the settings file's \"Plugin Settings Blob\" lacks the stand-in's setting: $blob"
[ "$(setting "Use Video Plugin")" = 0 ] || fail "\"Use Video Plugin\" is stored as \"$(setting "Use Video Plugin")\""
fail_on_problems
echo "the video plug-in loads, shows its entry, patch and page, and unloads"
