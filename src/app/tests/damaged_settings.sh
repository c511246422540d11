#!/usr/bin/env bash
# Settings files damaged as hand edits and half-synced copies leave them,
# each through a real start of the program: the window comes, SIGTERM quits
# with 0, memory stays small, and what can be read is kept.
source "$(dirname "$0")/app_test_lib.sh"
start_dummy_jack_or_skip

settings_dir=$(dirname "$settings_file")

# The program with its sound device open takes about 300 MB as its window
# comes (296-301 MB seen); a damaged value read whole (the 100 MB one) would
# take far more.
limit=$(memory_allowance_mb 400)
start_check_quit() {   # what: starts, waits for the window, checks memory, quits
  start_program
  [ "$(rss_mb "$pid")" -lt "$limit" ] || fail "$1: $(rss_mb "$pid") MB"
  stop_program
}

# A first start writes the settings, the stored column layouts among them.
start_program
stop_program
grep -q '<ColumnsView class="TableHeaderColumn">' "$settings_file" || fail "no stored column layout to damage"
cp "$settings_file" "$home/good"

# 1. One stray character in a stored layout, right before a column with a
#    long attribute list (as a hand edit or a half-synced file leaves it):
#    the start goes on and the layout is kept as it was read, the stray
#    character with it.
grep -q '<c id="name" label="Title" headerSize="[0-9]*" headerLabel="Title"' "$home/good" || fail "no long column entry to put a character before"
sed '0,/<c id="name" label="Title"/s//!<c id="name" label="Title"/' "$home/good" >"$settings_file"
grep -q '!<c id="name"' "$settings_file" || fail "the stray character was not put in"
start_check_quit "stray character"
grep -q '!<c id="name"' "$settings_file" || fail "the layout with the stray character was not kept"
[ -z "$(ls "$settings_dir" | grep bad-)" ] || fail "a readable file was set aside"

# 2. A processing instruction and text inside a stored value.
sed '0,/<ColumnsView class="TableHeaderColumn">/s//<ColumnsView class="TableHeaderColumn">x<?p?>y/' "$home/good" >"$settings_file"
start_check_quit "processing instruction"

# 3. Nesting deeper than any setting, and a 100 MB value: each file is kept
#    beside the settings and the start goes on; the values beside the deep
#    one are kept.
python3 - "$home/deep" "$home/huge" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write('<?xml version="1.0"?>\n<PROPERTIES><VALUE name="autoloadITunes" val="0"/><VALUE name="a">'
            + "<a>" * 5000 + "</a>" * 5000 + "</VALUE></PROPERTIES>\n")
with open(sys.argv[2], "w") as f:
    f.write('<?xml version="1.0"?>\n<PROPERTIES><VALUE name="a" val="' + "x" * (100 << 20) + '"/></PROPERTIES>\n')
PY
for damaged in deep huge; do
  find "$settings_dir" -maxdepth 1 -type f -delete
  cp "$home/$damaged" "$settings_file"
  start_check_quit "$damaged"
  backups=("$settings_file".bad-*)
  [ -f "${backups[0]}" ] || fail "$damaged: the file was not kept"
  cmp -s "${backups[0]}" "$home/$damaged" || fail "$damaged: the kept file differs"
  [ "$damaged" != deep ] || [ "$(setting autoloadITunes)" = 0 ] || fail "the value beside the deep one was lost"
  rm -f "$home/$damaged"
done
echo "damaged settings files never stop the start, and what was read is kept"
