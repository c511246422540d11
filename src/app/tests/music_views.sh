#!/usr/bin/env bash
# The Music node's views and the ready-made smart playlists of a new
# collection, in the running program. A first start (private HOME) makes a
# new collection; three tones are dropped on the tree's first node, "Tracks"
# (the Music node); one row's menu "Set as Sample" makes it a sample. The
# node stands open over "All Music", "All Video" and "All Samples": "All Music" lists the two songs under the header
# "All Music (2 tracks)", "All Samples" the one sample under
# "All Samples (one sample)" (header and table kept as screenshots
# music_views_*). The collection file's SmartPlaylists table holds the
# eight defaults in order, their rules as the rule editor stores them;
# after a restart there are still eight, and no ninth comes.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
command -v sox >/dev/null || fail "sox is missing (scripts/install-deps installs it)"
start_dummy_jack
set_window_geometry 0 0 1280 720

tones="$home/Tones"
mkdir -p "$tones"
for f in 330 440 550; do sox -q -n -r 44100 -c 2 -b 16 "$tones/Tone $f.wav" synth 3 sine "$f"; done

on_failure() { screenshot_window "$home/failed.png" && keep_screenshot "$home/failed.png" music_views_failed; }

# The header's title as the test probe reports it (spaces as "_").
probe_title() { awk '$1 ~ /^tracksTitle:/ { print substr($1, 13); exit }' "$probe_file" 2>/dev/null; }
title_is() { [ "$(probe_title)" = "$1" ]; }
# tree_point line: "x y" of the name on that line of the node tree (from 0)
# while a list with a header is shown.
tree_point() {
  local cx cy
  read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
  echo "$((cx + 110)) $((cy + 35 + $1 * 22))"
}
# keep_view name: the header and the table beside the tree, kept.
keep_view() {
  local cx cy cw
  read -r cx cy cw _ _ <<<"$(skin_bounds collection)"
  screenshot "$home/$1_header.png" "$((cx + 54))" "$cy" $((cw - 54)) 25
  screenshot "$home/$1_table.png" "$((cx + 608))" "$((cy + 25))" 620 120
  keep_screenshot "$home/$1_header.png" "music_views_$1_header"
  keep_screenshot "$home/$1_table.png" "music_views_$1_table"
}
smartlists() { collection_query "SELECT name || '=' || CAST(rules AS TEXT) FROM SmartPlaylists WHERE folder = 0 ORDER BY id"; }
expected="Top 50 Best Rated=ALL;ON;ON;ratingDesc;ON;50;LTR;
115-135 BPM=ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;
Low Quality=ANY;ON;OFF;titleAsc;OFF;25;LTR;quality,9,BG,UN;quality,9,PO,UN;
Top 50 Most Played=ALL;ON;ON;playCountDesc;ON;50;LTR;
Recently Played=ALL;ON;ON;lastPlayedDesc;ON;50;LTR;
Recently Added=ALL;ON;ON;importDateDesc;ON;50;LTR;
No Artwork=ALL;ON;OFF;titleAsc;OFF;25;LTR;artwork,28,,;
Not Analyzed=ANY;ON;OFF;titleAsc;OFF;25;LTR;analysisStatus,9,\"MI\",\"MI\";analysisStatus,9,\"CR\",\"MI\";"

start_program
wait_for_layout || fail "the skin did not fill the window"
drop_on_music "$tones" 3
wait_until 10 title_is "Tracks_(3_tracks)" || fail "the Music node's header reads \"$(probe_title)\""

# The first row becomes a sample; the record thread writes it within seconds.
first=$(probe_titles | awk '{ print $1 }')
choose_from_first_row_menu "Set as Sample"
one_sample() { [ "$(collection_query "SELECT count(*) FROM Music WHERE isSample = 1")" = 1 ]; }
wait_until 30 one_sample || fail "the collection holds $(collection_query "SELECT count(*) FROM Music WHERE isSample = 1") samples"
sample=$(collection_query "SELECT name FROM Music WHERE isSample = 1")
[ "${first//_/ }" = "$sample" ] || fail "\"$sample\" became the sample, not the first row \"$first\""

# "Tracks" stands open over its three views.
read -r x y <<<"$(tree_point 1)"
click "$x" "$y" 1
wait_until 20 title_is "All_Music_(2_tracks)" || fail "\"All Music\" reads \"$(probe_title)\""
wait_until 10 shows_rows 2 || fail "\"All Music\" lists \"$(probe_titles)\""
probe_titles | grep -qw "${first}" && fail "\"All Music\" lists the sample: $(probe_titles)"
keep_view all_music

read -r x y <<<"$(tree_point 2)"
click "$x" "$y" 1
wait_until 20 title_is "All_Video" || fail "\"All Video\" reads \"$(probe_title)\""
read -r x y <<<"$(tree_point 3)"
click "$x" "$y" 1
wait_until 20 title_is "All_Samples_(one_sample)" || fail "\"All Samples\" reads \"$(probe_title)\""
wait_until 10 shows_titles "$first" || fail "\"All Samples\" lists \"$(probe_titles)\", not \"$first\""
keep_view all_samples

[ "$(smartlists)" = "$expected" ] || fail "the new collection's smart playlists: $(smartlists)"
screenshot_window "$home/tree.png"
keep_screenshot "$home/tree.png" music_views_tree
stop_program

# Opened again: the same eight, no ninth.
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_until 30 shows_rows 3 || fail "the Music node lists \"$(probe_titles)\" after the restart"
settle   # the opened collection's start-up work has run: a ninth list would be there now
[ "$(smartlists)" = "$expected" ] || fail "after the restart the smart playlists are: $(smartlists)"
stop_program
echo "All Music 2 tracks, All Samples one sample, eight smart playlists kept across a restart"
