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
