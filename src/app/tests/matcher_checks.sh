# What the app checks see of the beat matcher ("Sync Tools"), sourced after
# deck_checks.sh:
#
#   show_beat_matcher    View > Beatmatcher from the menu bar; sets bx, by,
#                        bw, bh (the view's screen bounds) and half
#   upper_peaks file, lower_peaks file
#                        how many columns of a screenshot of the view hold
#                        deck A's (upper half) or deck B's (lower half) peaks

show_beat_matcher() {
  local mx my mh
  is_id_shown beatMatcher && fail "the beat matcher shows before View > Beatmatcher"
  read -r mx my _ mh _ <<<"$(skin_bounds menuBar)"
  open_menu $((mx + 15)) $((my + mh / 2)) || fail "\"File\" opened no menu"
  press_key Right
  click_menu_entry Beatmatcher
  wait_until 10 no_menu || press_key Escape
  nudge
  wait_for_id beatMatcher 30 || fail "View > Beatmatcher shows no beat matcher"
  read -r bx by bw bh _ <<<"$(skin_bounds beatMatcher)"
  echo "the beat matcher at $bx $by, $bw by $bh"
  half=$(( (bh + 1) / 2 ))
}

# peak_columns file top rows: how many columns of the region hold a lit pixel
# (grey above 15 %) in those rows, the play head in the middle left out. The
# peaks meet at the middle: deck A's stand on the upper half's lower edge,
# deck B's hang from the lower half's upper edge.
peak_columns() {
  convert "$1" -crop "$((bw - 40))x$3+0+$2" +repage -colorspace Gray -depth 8 txt:- \
    | awk -F'[,:]' -v mid=$((bw / 2)) 'NR > 1 { split($0, f, "gray\\("); g = f[2] + 0
             if (g > 38 && ($1 < mid - 4 || $1 > mid + 4)) lit[$1] = 1 }
           END { n = 0; for (x in lit) n++; print n }'
}
upper_peaks() { peak_columns "$1" $((half - 12)) 10; }
lower_peaks() { peak_columns "$1" $((half + 2)) 10; }
