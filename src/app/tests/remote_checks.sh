# The remote link's set-up for the checks that play a tablet: remote control
# built in, the stand-in library beside the program (it plays the device
# from a pipe in TANDRO_NOLVA_DIR and logs every call there), and the
# tablet's side of HTTP on 127.0.0.1:1077. Sourced after app_test_lib.sh.
export TANDRO_REMOTE_CONTROL=1
export TANDRO_NOLVA_DIR="$home/nolva"
mkdir -p "$TANDRO_NOLVA_DIR"
link_log="$TANDRO_NOLVA_DIR/log"
pipe="$TANDRO_NOLVA_DIR/control"
url="http://127.0.0.1:1077/"
on_failure() { echo "--- program output"; tail -n 40 "$app_log"; echo "--- link log"; tail -n 20 "$link_log" 2>/dev/null; }

tell_link() { timeout 10 bash -c "printf '%s\n' \"\$1\" >\"\$2\"" _ "$1" "$pipe" || fail "the link took no \"$1\""; }
logged() { grep -qF -- "$1" "$link_log" 2>/dev/null; }
# post document: the document percent-encoded, as the remote application sends it.
post() {
  local body
  body=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""), end="")' "$1")
  curl -s --max-time 10 --data-binary "$body" "$url"
}
document() { echo "<Nolva_Collection><Request_ID>$1</Request_ID>$2</Nolva_Collection>"; }
port_refuses() { ! curl -s --max-time 2 -o /dev/null "$url"; }
# status_says word: the Remote page's status line says it ("Connected").
status_says() { grep -q "part:statusLabel" "$probe_file" && grep -A1 "part:statusLabel" "$probe_file" | grep -q "text:$1"; }

# open_remote_page: Preferences, moved out of the decks' way (so that deck
# A's displays can be seen), on its "Remote" page. Sets title and probe_id.
open_remote_page() {
  title="Tandro DJ Kv Preferences"
  probe_id="window:${title// /_}"
  click_id preferences
  wait_until 30 is_id_shown "$probe_id" || fail "the \"preferences\" button opened no window"
  probe_moved() { local x y; read -r x y _ <<<"$(skin_bounds "$probe_id")"; [ "$x $y" = "1300 200" ]; }
  move_window "$title" 1300 200 until probe_moved || fail "the preferences window did not move: $(window_origin "$title")"
  wait_for_id part:Remote 30 || fail "Preferences shows no \"Remote\" button"
  click_id part:Remote
  wait_for_id part:enablerLabel 30 || fail "the Remote page did not show"
}

# pair_tablet: the Remote page open, the link on, "Tablet" asks to connect,
# "Allow" admits it, and the server listens.
pair_tablet() {
  open_remote_page
  switch_link_on
  tell_link "connect Tablet id-7"
  wait_for_id part:Allow 30 || fail "the page asked nothing when \"Tablet\" asked to connect"
  click_id part:Allow
  wait_until 20 logged "connect Tablet id-7: accepted" || fail "\"Allow\" did not admit the tablet"
  wait_until 10 curl -s --max-time 2 -o /dev/null "$url" || fail "nothing listens on 127.0.0.1:1077 while the tablet is connected"
}

# switch_link_on: ticks "Use Remote Apps" and waits for the link and its pipe.
switch_link_on() {
  local lx ly lw page_width
  read -r lx ly lw _ <<<"$(skin_bounds part:enablerLabel)"
  page_width=$((lw * 2 + 20))
  # The toggle's top-right corner stands at (W - 10, 56), its label at (10, 60).
  click $((lx - 10 + page_width - 20)) $((ly - 60 + 66))
  wait_until 20 logged waitForIPadConnection || fail "turning \"Use Remote Apps\" on did not start the link: $(cat "$link_log" 2>/dev/null)"
  wait_until 10 test -p "$pipe" || fail "the stand-in library made no control pipe"
}
