#!/usr/bin/env bash
# A DJ coming from the earlier program: File > "Open collection..." picks
# its ".drux" library (three generated WAVs and an MP3, a playlist of three
# in a given order, saved cues and loops, a gain, and one ".dpk" peak file
# in the application data's "Peak" folder, an entry whose file is gone and
# one that names a FIFO),
# answers "Migrate Now" and types a new target in a folder of its own into
# "Save migrated collection to...". The new collection opens with the four
# tracks and their tempi, the cue and loop slots and the gain; "Migration
# ended" says the entry left out because its file is missing (so does the
# log) and the FIFO left out, never opened, as not a file; "Migrated/Friday" holds its three tracks in the library's order, an
# ".analysis" document lies beside the peak file, "Write in files tags" is
# as it was and the MP3 is byte for byte what it was. Only the chosen
# collection was written: nothing new in the default folder, nothing but it
# in the chosen one.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
source "$(dirname "$0")/migration_checks.sh"
here=$(cd "$(dirname "$0")" && pwd)
fixture=${TANDRO_LEGACY_FIXTURE:-}
[ -x "$fixture" ] || fail "TANDRO_LEGACY_FIXTURE does not name the built legacy_fixture"
for tool in sox lame; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
start_dummy_jack_or_skip
set_window_geometry 0 0 1280 720

music="$home/Old Music" old="$home/Old Library"
peaks="$XDG_CONFIG_HOME/Quorvel/Tandro DJ Kv/Peak"
mkdir -p "$music" "$old" "$peaks"
tone() { sox -q -n -r 44100 -c 2 -b 16 "$1" synth "$2" sine "$3"; }
tone "$music/One.wav" 3 440
tone "$music/Two.wav" 3 550
tone "$music/Three.wav" 3 660
tone "$home/four.wav" 3 770 && lame --quiet --tt "Four Title" "$home/four.wav" "$music/Four.mp3"
cp "$music/Four.mp3" "$home/Four.mp3.before"
# A FIFO under a track's name: opened, it would wait for a writer for good.
mkfifo "$music/Pipe.wav"

library="$old/library.drux"
# The cue list: "position TAB name", the loop list "start TAB end TAB TAB
# name", each line ended by a newline; an end with a decimal point is a
# length in beats. Locations as the earlier program wrote them.
{
  printf 'track\tTrackID=11\tLocation=file://localhost/%s\tName=One\tBPM=120\tgainMedia=-4.5\trating=3\tstartPosition=250\tlocationSave=1000\\tIntro\\n2000\\tDrop\\n\tloopSave=4000\\t4.0\\t\\tFour beats\\n\n' \
    "$(printf '%s' "$music/One.wav" | sed 's/ /%20/g')"
  printf 'track\tTrackID=12\tLocation=%s\tName=Two\tBPM=124\n' "$music/Two.wav"
  printf 'track\tTrackID=13\tLocation=%s\tName=Three\tBPM=128\n' "$music/Three.wav"
  printf 'track\tTrackID=14\tLocation=%s\tName=Four\tBPM=100\tArtist=Someone\n' "$music/Four.mp3"
  printf 'track\tTrackID=15\tLocation=%s\tName=Gone\n' "$music/Gone.wav"
  printf 'track\tTrackID=16\tLocation=%s\tName=Pipe\n' "$music/Pipe.wav"
  printf 'playlist\tFriday\t13\t11\t13\t15\t12\n'
} | "$fixture" library "$library" || fail "the legacy library could not be written"
"$fixture" peak "$peaks/Two.wav.dpk" tempo=124 gain=2 cues=-1,1500,-1,2500 loop=500,900 || fail "the peak file could not be written"

set_setting "Write in files tags" 1
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"

# File > "Open collection..." on the library, "Migrate Now", and a new
# collection in a folder of the DJ's own, not the default one.
sets="$home/Sets"
mkdir -p "$sets"
target="$sets/From Earlier.tandrodb"
start_migration "$library" "$sets" "From Earlier" legacy_migration

count() { collection_query "SELECT count(*) FROM Music" "$target" 2>/dev/null; }
four() { [ -f "$target" ] && [ "$(count)" = 4 ]; }
wait_until 120 four || fail "the migrated collection holds $(count) tracks, 4 expected"
# The entry whose file is gone is said at the end, not dropped without a word.
ended="Migration ended"
wait_until 60 window_shown "$ended" || fail "no \"$ended\" window: $(probe_text | paste -sd '|')"
window_says "1 library track was left out because its file is missing:" \
  || problem "the \"$ended\" window does not say the missing track: $(probe_text | paste -sd '|')"
window_says "$music/Gone.wav" || problem "the \"$ended\" window does not name Gone.wav: $(probe_text | paste -sd '|')"
window_says "1 library track was left out because it is not a file:" \
  || problem "the \"$ended\" window does not say the FIFO: $(probe_text | paste -sd '|')"
read -r ex ey ew eh _ <<<"$(skin_bounds "window:${ended// /_}")"
screenshot "$home/ended.png" "$ex" "$ey" "$ew" "$eh" && keep_screenshot "$home/ended.png" legacy_migration_ended
press_part "$ended" OK
friday() {
  collection_query "SELECT group_concat(m.name) FROM (SELECT * FROM PlaylistsTracks ORDER BY trackNo) t
                    JOIN Music m ON m.id = t.trackID JOIN Playlists p ON p.id = t.playlistID
                    JOIN Playlists f ON f.id = p.parentID WHERE p.name = 'Friday' AND f.name = 'Migrated'" "$target"
}
in_order() { [ "$(friday)" = "Three,One,Two" ]; }
wait_until 60 in_order || fail "\"Migrated/Friday\" holds \"$(friday)\", not Three,One,Two"
analysed() { [ "$(collection_query "SELECT analysisStatus FROM Music WHERE name = 'Two'" "$target")" = EX ]; }
wait_until 60 analysed || fail "the track with a peak file is not analysed: $(collection_query "SELECT analysisStatus FROM Music WHERE name = 'Two'" "$target")"

tempi=$(collection_query "SELECT group_concat(name || '=' || bpm) FROM (SELECT * FROM Music ORDER BY name)" "$target")
[ "$tempi" = "Four=100.0,One=120.0,Three=128.0,Two=124.0" ] || problem "the tempi are $tempi"
[ "$(collection_query "SELECT artist FROM Music WHERE name = 'Four'" "$target")" = Someone ] || problem "the artist was not carried over"
[ "$(collection_query "SELECT rating FROM Music WHERE name = 'One'" "$target")" = 4 ] || problem "the rating is $(collection_query "SELECT rating FROM Music WHERE name = 'One'" "$target")"
gain=$(collection_query "SELECT gainDb FROM Music WHERE name = 'One'" "$target")
[ "$gain" = "-4.5" ] || problem "the gain is $gain, -4.5 expected"

# slots name: "slot:start:end" for every slot of the track's cue loops.
slots() {
  python3 - "$here" "$(collection_query "SELECT hex(cueLoops) FROM Music WHERE name = '$1'" "$target")" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from cue_kicks import unpack
data = bytes.fromhex(sys.argv[2].strip())
items = unpack(data)[0] if data else []
print(" ".join("%d:%g:%g" % (s[0], s[1], s[2] if len(s) > 2 and isinstance(s[2], (int, float)) else s[1]) for s in items))
PY
}
one_slots=$(slots One)
for wanted in "8:250:250" "9:1000:1000" "10:2000:2000" "11:4000:6000"; do
  [[ " $one_slots " == *" $wanted "* ]] || problem "track One lacks the slot $wanted: $one_slots"
done
two_slots=$(slots Two)
for wanted in "0:500:900" "9:1500:1500" "11:2500:2500"; do
  [[ " $two_slots " == *" $wanted "* ]] || problem "track Two lacks the slot $wanted from its peak file: $two_slots"
done
[ -f "$peaks/Two.wav.analysis" ] || problem "no analysis document beside the peak file"
cmp -s "$music/Four.mp3" "$home/Four.mp3.before" || problem "the MP3 file was changed"

# The migrated collection is the open one: its tree holds "Migrated" with
# "Friday", whose three rows show once it is chosen.
read -r cx cy _ _ _ <<<"$(skin_bounds collection)"
friday_shown() {
  screenshot "$home/rows.png" $((cx + 600)) $((cy + 50)) 300 60 \
    && [ "$(convert "$home/rows.png" -format '%[fx:standard_deviation>0.05]' info:)" = 1 ]
}
click $((cx + 105)) $((cy + 178)) 1
wait_until 20 friday_shown || problem "choosing \"Friday\" shows no rows"
screenshot_window "$home/migrated.png"
keep_screenshot "$home/migrated.png" legacy_migration_migrated
stop_program
grep -qF "1 left out because their files are missing" "$app_log" || problem "the log does not count the missing track"
# Only the chosen collection was written: the default folder holds the
# collection of the first start alone, the chosen folder the migrated one.
defaults=$(cd "$home/Music/Quorvel" && find . -maxdepth 1 -type f | sort | paste -sd ' ')
[ "$defaults" = "./collection.tandrodb" ] || problem "the default folder holds: $defaults"
[ -s "$home/Music/Quorvel/collection.tandrodb" ] || problem "the first start's collection is empty"
chosen=$(cd "$sets" && find . -maxdepth 1 -type f | sort | paste -sd ' ')
[ "$chosen" = "./From Earlier.tandrodb" ] || problem "the chosen folder holds: $chosen"
[ ! -e "$(migration_record)" ] || problem "the migration's record stayed after it ended"
[ "$(setting "Write in files tags")" = 1 ] || problem "\"Write in files tags\" is $(setting "Write in files tags") after the migration"
# The recent list: the migrated collection in the library's place.
grep -q "From Earlier.tandrodb" "$settings_file" || problem "the recent list does not hold the migrated collection"
! grep -q "library.drux" "$settings_file" || problem "the recent list still holds the library"
fail_on_problems
echo "migrated: four tracks with tempi, cues, loops and gain; Friday in order; the peak file analysed; no tag written"
