#!/usr/bin/env bash
# A hostile library brought in through File > "Import Third Party
# Database...": a rekordbox XML of a million entries (some 80 MB, its
# COLLECTION naming no count). The import is refused with the limit named,
# the program's memory staying under 2 GB while it reads, and nothing comes
# into the collection. The same file again, and SIGTERM while its loading
# window shows: the program ends within 2 s, with exit code 0.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/collection_checks.sh"
start_dummy_jack
set_window_geometry 0 0 1280 720

lib="$home/Library" && mkdir -p "$lib"
python3 - "$lib/huge.xml" <<'EOF'
import sys
with open(sys.argv[1], "w") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<DJ_PLAYLISTS Version="1.0.0">\n'
              '<PRODUCT Name="rekordbox" Version="6.6.4" Company="AlphaTheta"/>\n<COLLECTION>\n')
    out.writelines('<TRACK TrackID="%d" Name="Track %d" Location="file://localhost/music/%d.mp3"/>\n' % (i, i, i)
                   for i in range(1, 1000001))
    out.write('</COLLECTION>\n<PLAYLISTS><NODE Type="0" Name="ROOT" Count="0"/></PLAYLISTS>\n</DJ_PLAYLISTS>\n')
EOF

on_failure() {
  screenshot_window "$home/failure.png" && keep_screenshot "$home/failure.png" huge_library_failure
  keep_file "$app_log" huge_library_app.log
}
start_program
wait_for_layout || fail "the skin did not fill the window"
wait_for_id collection || fail "no collection panel"
wait_until 60 test -f "$collection_file" || fail "no collection file"

# choose_library: File > "Import Third Party Database...", the path typed into the chooser.
choose_library() {
  open_import_chooser
  chooser_takes_path "Import Third Party Database" "$lib/huge.xml" || fail "the chooser did not take the path"
}
loading="Loading rekordbox Library..."
loading_shown() { has_window_named "$loading"; }

# 1. Refused at the entry limit, in bounded memory.
choose_library
wait_until 60 loading_shown || fail "no loading window"
peak=0
refused() {
  local now
  now=$(rss_mb "$pid" 2>/dev/null || echo 0)
  [ "$now" -gt "$peak" ] && peak=$now
  has_window_named "Import Third Party Database"
}
wait_until 120 refused || fail "no word that the library was refused (peak ${peak} MB)"
limit=$(memory_allowance_mb 2000)
[ "$peak" -lt "$limit" ] || fail "the program took ${peak} MB reading the library, at most $limit expected"
wait_until 10 window_drawn "Import Third Party Database" || true
read -r qx qy <<<"$(window_origin "Import Third Party Database")"; read -r qw qh <<<"$(window_size "Import Third Party Database")"
screenshot "$home/refused.png" "$qx" "$qy" "$qw" "$qh"
keep_screenshot "$home/refused.png" huge_library_refused
answer_until_gone "Import Third Party Database" Return 30 || fail "the alert did not close"
[ "$(collection_query "SELECT count(*) FROM Music")" = 0 ] || fail "the refused library left tracks in the collection"

# 2. SIGTERM while the loading window shows: the program ends within 2 s.
choose_library
wait_until 60 loading_shown || fail "no loading window the second time"
term_at=$(date +%s%N)
kill -TERM "$pid"
ended() { has_ended "$pid"; }
wait_until 10 ended
took_ms=$(( ($(date +%s%N) - term_at) / 1000000 ))
if [ "$took_ms" -gt 2000 ]; then
  screenshot_window "$home/after_term.png" && keep_screenshot "$home/after_term.png" huge_library_after_term
  has_ended "$pid" || kill -KILL "$pid"
  fail "the program ended ${took_ms} ms after SIGTERM during the loading, within 2000 expected"
fi
wait "$pid"
rc=$?
pid=""
[ "$rc" = 0 ] || fail "exit code $rc after SIGTERM during the loading"
echo "a million-entry library: refused (peak ${peak} MB), and SIGTERM during its loading ended the program in ${took_ms} ms"
