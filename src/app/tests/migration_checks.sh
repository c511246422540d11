# Helpers of the app checks that migrate an earlier program's library
# (legacy_migration.sh, migration_killed.sh), sourced after app_test_lib.sh:
#
#   choose_in title folder        in the chooser of that title, the folder
#                                 typed into its path box
#   start_migration library folder name [picture]
#                                 File > "Open collection..." on the library,
#                                 "Migrate Now", the new collection "name" in
#                                 the folder typed into "Save migrated
#                                 collection to...", then "Save"
#   probe_text, window_says text, window_shown name
#                                 the shown windows' texts as the probe tells them
#   press_part window part        a click on the window's named part (a
#                                 button) until the window is gone
#   migration_record              the record a running migration keeps

# choose_in title folder: in the chooser of that title, the folder typed
# into the path box that heads it; Return shows that folder.
choose_in() {
  local fx fy
  wait_until 30 has_window_named "$1" || fail "no \"$1\" chooser"
  wait_for_window_drawn "$1" || fail "the \"$1\" chooser is not drawn"
  read -r fx fy <<<"$(window_origin "$1")"
  click $((fx + 200)) $((fy + 61)) 1
  wait_until 10 has_focus_named "$1" || fail "the \"$1\" chooser did not take the focus"
  press_key ctrl+a
  type_text "$2"
  press_key Return
  chooser_x=$fx chooser_y=$fy
}
# The chooser's list shows the file (its first row holds letters where the
# name stands); its file box holds a name.
first_row_drawn() {
  screenshot "$home/row.png" $((chooser_x + 30)) $((chooser_y + 80)) 200 16 \
    && [ "$(convert "$home/row.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
named_in_file_box() {
  screenshot "$home/box.png" $((chooser_x + 60)) $((chooser_y + 429)) 120 18
  [ "$(convert "$home/box.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}

# start_migration library folder name [picture]: File > "Open collection..."
# (ctrl+O) in the library's folder, a click on its one file (the chooser
# lists collections and libraries only), "Open" at the bottom right;
# "Migrate Now" (Return); in the save chooser the folder, the name typed
# into its file box at the bottom, "Save". With a picture name the choosers
# and the question are kept as <picture>_chooser, _choice and _save.
start_migration() {
  local library=$1 folder=$2 name=$3 picture=${4:-}
  press_key ctrl+o
  choose_in "Open collection..." "$(dirname "$library")"
  wait_until 10 first_row_drawn || fail "the chooser does not list the library"
  if [ -n "$picture" ]; then
    screenshot "$home/chooser.png" "$chooser_x" "$chooser_y" 600 500
    keep_screenshot "$home/chooser.png" "${picture}_chooser"
  fi
  click $((chooser_x + 100)) $((chooser_y + 87)) 1
  wait_until 10 named_in_file_box || fail "the click did not choose the library"
  click $((chooser_x + 544)) $((chooser_y + 476)) 1
  wait_until 30 has_window_named "Tandro Collection Migration" || fail "the migration choice did not show"
  if [ -n "$picture" ]; then
    screenshot_window "$home/choice.png"
    keep_screenshot "$home/choice.png" "${picture}_choice"
  fi
  answer_window "Tandro Collection Migration" Return

  choose_in "Save migrated collection to..." "$folder"
  click $((chooser_x + 300)) $((chooser_y + 438)) 1
  press_key ctrl+a
  type_text "$name"
  if [ -n "$picture" ]; then
    screenshot "$home/save.png" "$chooser_x" "$chooser_y" 600 500
    keep_screenshot "$home/save.png" "${picture}_save"
  fi
  click $((chooser_x + 544)) $((chooser_y + 476)) 1
}

# The program keeps some windows when they close (hidden), so a window counts
# as shown by the probe's word, not by the X server's list.
window_shown() { is_id_shown "window:${1// /_}"; }
window_hidden() { ! window_shown "$1"; }
probe_text() { grep '^text:' "$probe_file" 2>/dev/null | cut -d' ' -f1 | cut -c6- | tr '_' ' '; }
window_says() { probe_text | grep -qF -- "$1"; }

# press_part window part: clicks the named part of the window (a key would go
# to whichever window has the focus) until the window is gone.
part_point() {
  local wx wy ww wh
  read -r wx wy ww wh _ <<<"$(skin_bounds "window:${1// /_}")"
  [ -n "$wx" ] && awk -v part="part:${2// /_}" -v x0="$wx" -v y0="$wy" -v x1=$((wx + ww)) -v y1=$((wy + wh)) \
    '$1 == part && $6 == 1 && $2 >= x0 && $3 >= y0 && $2 < x1 && $3 < y1 { print $2 + int($4 / 2), $3 + int($5 / 2); found = 1; exit }
     END { exit !found }' "$probe_file"
}
has_part() { part_point "$1" "$2" >/dev/null; }
press_part() {
  local deadline=$((SECONDS + 30)) x y
  while window_shown "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the \"$1\" window did not close on \"$2\""
    wait_until 5 has_part "$1" "$2" || continue
    read -r x y <<<"$(part_point "$1" "$2")"
    click "$x" "$y" 1
    wait_until 3 window_hidden "$1" && return 0
  done
}

migration_record() { echo "$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/migration.running"; }
