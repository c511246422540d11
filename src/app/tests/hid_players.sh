# The stand-in HID players of the CDJ checks (cdj_players.sh,
# cdj_small_players.sh), sourced after app_test_lib.sh with $hid the folder
# named by TANDRO_HID_DIR.

# plug name [output_length]: a player folder with its FIFO "in" and output
# file "out" (and the length of the reports it takes, when given), put in
# place at once.
plug() {
  local made="$home/$1.new"
  mkdir -p "$made"
  mkfifo "$made/in"
  : >"$made/out"
  [ -z "${2:-}" ] || echo "$2" >"$made/output_length"
  mv "$made" "$hid/$1"
}

# report name hex...: one 21-byte input report (the bytes given, then zeros),
# the selector's counter (byte 11) where the player's was last turned to.
declare -A selector
report() {
  local name=$1 s="" i
  shift
  local bytes=("$@")
  for ((i = ${#bytes[@]}; i < 21; i++)); do bytes[i]=00; done
  bytes[11]=${selector[$name]:-00}
  for b in "${bytes[@]}"; do s+="\\x$b"; done
  # The open waits for the program's reader; it never waits long.
  timeout 10 bash -c "printf '$s' >'$hid/$name/in'"
}

# press name "bytes" [condition...]: a button held as a finger holds it until
# the player shows what the press did (30 s at most), then let go, the
# release read before anything else is sent; false when it showed nothing.
# Without a condition (a press that is to change nothing) it is held until
# the program has read it. The player's device keeps only the latest report
# until the program reads it on its message thread, so a press held for a
# fixed time passes unseen whenever that thread is busier than the time (a
# loaded machine, the checked build), and a second press sent before the
# release was read is no press. The check defines idle (its player's report
# with nothing pressed).
press() {
  local name=$1 bytes=$2 shown=0
  shift 2
  report "$name" $bytes
  if [ $# -gt 0 ]; then
    wait_until 30 "$@" || shown=1
  else
    settle
  fi
  idle "$name"
  settle
  return $shown
}
