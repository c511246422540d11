#!/usr/bin/env bash
# A hostile local program, or a broken client, at the remote link while a
# set plays: a tablet is paired (the remote link check's set-up) and deck A
# plays the collection's one track, a steady tone, into a JACK recording.
# 50 random inputs of 1 to 8 KB and 20 mutated tablet requests (fixed seeds)
# go to 127.0.0.1:1077, one connection each; every one is answered (the
# random ones "400 Bad Request") and closed. Then the tablet's own browse
# request is answered with the collection's track, the program still runs,
# and the recording of the playing deck has no silent 10-ms window.
source "$(dirname "$0")/app_test_lib.sh"
source "$(dirname "$0")/deck_checks.sh"
start_dummy_jack_or_skip

source "$(dirname "$0")/remote_checks.sh"
kept_prefix=remote_hostile_requests

set_window_geometry 0 0 1280 720
mkdir -p "$home/Music"
write_tone "$home/Music/steady.wav" 440 240
collection_holding "$home/Music/steady.wav" "Steady Tone" "Tone Artist"

start_program
wait_for_layout || fail "the skin did not fill the window"
load_on_deck_a
play A
pair_tablet

# send_hostile_requests log: the inputs, one connection each; a line per
# input ("random 3 1234 bytes: HTTP/1.1 400 Bad Request"), "no answer" for
# one the server closed without a status line.
send_hostile_requests() {
  python3 - "$home/Music/steady.wav" "$1" <<'PY'
import random, socket, sys, urllib.parse
track, log = sys.argv[1], open(sys.argv[2], "w")

def curl_post(document):
    body = urllib.parse.quote(document, safe="").encode()
    return (b"POST / HTTP/1.1\r\nHost: 127.0.0.1:1077\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\nContent-Length: %d\r\n"
            b"Content-Type: application/x-www-form-urlencoded\r\n\r\n" % len(body)) + body

def curl_get(path):
    return b"GET " + urllib.parse.quote(path).encode() + b" HTTP/1.1\r\nHost: 127.0.0.1:1077\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\n\r\n"

def document(inside):
    return "<Nolva_Collection><Request_ID>9</Request_ID>" + inside + "</Nolva_Collection>"

# What the tablet sends while it browses (no load: a deck is playing).
real = [
    curl_post(document("<Query_type>notification</Query_type><Notification>itunes</Notification>")),
    curl_post(document("<Query_type>full</Query_type><Tab>collection</Tab><Search></Search><Sort order=\"asc\">name</Sort>")),
    curl_post(document("<Query_type>offset</Query_type><Offset type='tracks'>0</Offset>")),
    curl_post(document("<Query_type>artwork</Query_type><Artwork_Slot>0</Artwork_Slot>")),
    curl_get(track),
]
# Bytes that the readers of text meet badly: continuation and lead bytes,
# NUL, quotes, percent signs, line ends.
tricky = [b"\x80", b"\xa0", b"\xc0", b"\xe2", b"\xff", b"\x00", b"\"", b"%", b"%00", b"\r", b"\n", b" "]

def mutated(rng, request):
    data = bytearray(request)
    for _ in range(rng.randint(1, 8)):
        at = rng.randrange(len(data))
        kind = rng.randrange(3)
        if kind == 0:
            data[at] = rng.randrange(256)
        elif kind == 1:
            data[at:at] = rng.choice(tricky)
        else:
            del data[at:at + rng.randint(1, 16)]
    return bytes(data)

def ask(data):
    s = socket.create_connection(("127.0.0.1", 1077), timeout=10)
    answer = b""
    try:
        s.sendall(data)
        s.shutdown(socket.SHUT_WR)
        while True:
            part = s.recv(65536)
            if not part:
                break
            answer += part
    except OSError as e:
        # A reset after a whole answer is read still counts the answer.
        if not answer:
            return "no answer (%s)" % e
    finally:
        s.close()
    line = answer.split(b"\n", 1)[0].decode("latin-1").strip()
    return line if line.startswith("HTTP/1.1 ") else "no answer (%r)" % answer[:40]

rng = random.Random(1077)
inputs = [("random", bytes(rng.randrange(256) for _ in range(rng.randint(1024, 8192)))) for _ in range(50)]
inputs += [("mutated", mutated(rng, real[n % len(real)])) for n in range(20)]
for n, (kind, data) in enumerate(inputs):
    print("%s %d %d bytes: %s" % (kind, n, len(data), ask(data)), file=log, flush=True)
PY
}

start_recording "$home/set.wav"
record_until 1
from=$(recording_mark) || fail "the recorder did not mark the recording"
send_hostile_requests "$home/hostile.log" || problem "the hostile inputs could not all be sent: $(tail -n 3 "$home/hostile.log")"
to=$(recording_mark) || fail "the recorder did not mark the recording"
record_until "$(awk -v t="$to" 'BEGIN { print t + 1 }')"
stop_recording
echo "$(wc -l <"$home/hostile.log") inputs sent from $from s to $to s of the recording"
grep -c "^random.*HTTP/1.1 400 Bad Request$" "$home/hostile.log" | grep -qx 50 \
  || problem "not every random input was answered \"400 Bad Request\": $(grep '^random' "$home/hostile.log" | grep -v '400 Bad Request$' | head -n 3)"
! grep -q "no answer" "$home/hostile.log" || problem "inputs went unanswered: $(grep "no answer" "$home/hostile.log" | head -n 3)"
sed -n '51,70p' "$home/hostile.log" | sed 's/^/  /'

kill -0 "$pid" 2>/dev/null || fail "the program ended under the hostile inputs: $(tail -n 5 "$app_log")"
screenshot_window "$home/after.png" && keep_screenshot "$home/after.png" remote_hostile_requests_playing
wait_until 10 status_says Connected || problem "the Remote page does not say \"Connected\" after the hostile inputs"
read -r px py pw ph _ <<<"$(skin_bounds "$probe_id")"
screenshot "$home/page.png" "$px" "$py" "$pw" "$ph" && keep_screenshot "$home/page.png" remote_hostile_requests_page

# The tablet browses on: its list and its page are the collection's.
browse() { post "<Nolva_Collection><Request_ID>10</Request_ID>$1</Nolva_Collection>"; }
browse '<Query_type>setup</Query_type><File_Size>20</File_Size><Cell_Number>0</Cell_Number>' >/dev/null
answer=$(browse '<Query_type>full</Query_type><Tab>collection</Tab><Search></Search><Sort order="asc">name</Sort>')
[[ "$answer" == *$'<collection>\n     <total>1</total>\n</collection>'* ]] || problem "after the hostile inputs the track list answered \"$answer\""
page=$(browse "<Query_type>offset</Query_type><Offset type='tracks'>0</Offset>")
[[ "$page" == *"<name>Steady Tone</name>"* ]] || problem "after the hostile inputs the page answered \"$(head -c 300 <<<"$page")\""

# silent_windows file from to: the 10-ms windows (in steps of 1 ms) of the
# recording between the two seconds (or its end) whose every sample of every
# channel is below 0.001, and the quietest window's peak.
silent_windows() {
  python3 - "$@" <<'PY'
import array, struct, sys
path, start, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
data = open(path, "rb").read()
at, channels, rate = 12, 0, 0
while at + 8 <= len(data):
    chunk, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
    if chunk == b"fmt ":
        channels, rate = struct.unpack_from("<HI", data, at + 10)
    elif chunk == b"data":
        samples = array.array("f", data[at + 8:at + 8 + size])
        break
    at += 8 + size + (size & 1)
ms = rate // 1000
end = min(end, len(samples) / channels / rate)
peaks = []
for first in range(int(start * rate) // ms * ms, int(end * rate) - ms, ms):
    block = samples[first * channels:(first + ms) * channels]
    peaks.append(max(abs(min(block)), abs(max(block))))
windows = [max(peaks[i:i + 10]) for i in range(len(peaks) - 9)]
print(sum(1 for w in windows if w < 0.001), "%.4f" % min(windows))
PY
}
# The whole recording but its first 50 ms (the ports' connection).
read -r silent quietest <<<"$(silent_windows "$home/set.wav" 0.05 1e9)"
echo "in the recording: $silent silent 10-ms windows, the quietest's peak $quietest"
if [ "$silent" != 0 ]; then
  keep_file "$home/set.wav" remote_hostile_requests_set.wav
  problem "the playing deck fell silent in $silent 10-ms windows while the inputs came"
fi

stop_program
fail_on_problems
echo "hostile requests are refused, the tablet is answered and the set plays on"
