#!/usr/bin/env python3
"""Reads what the program wrote to a stand-in CDJ player's "out" file: its
65-byte output reports, one after another.

  cdj_out.py out browse     every browse list (type 17), one a line:
                            "<selected line>|<line 0>|<line 1>|..."
  cdj_out.py out status     the newest status report (type 1):
                            "play=<play light> state=<play state>"
  cdj_out.py out text N     the newest text of text report type N (2, 3, 4, 6)
  cdj_out.py out types      the report types in order, one a line
  cdj_out.py out artwork F  the newest picture (type 18) written to F as the
                            JPEG it was made from; fails without one
  cdj_out.py out lines      every line report (type 8) of a CDJ-850, one a
                            line: "<line>|<heading>|<selected>|<text>"
  cdj_out.py out message    the newest status report's message text
  cdj_out.py out twolines   the newest two-line report (type 7) of a CDJ-350:
                            "<upper>|<lower>", lead codes below 32 as "^"
A player whose folder holds "output_length" (37 for the line and text
players) gets reports of that length.
"""
import os
import sys


def report_length(path):
    length_file = os.path.join(os.path.dirname(path), "output_length")
    if os.path.exists(length_file):
        return int(open(length_file).read().strip())
    return 65


def reports(path):
    data = open(path, "rb").read()
    n = report_length(path)
    return [data[i:i + n] for i in range(0, len(data) - n + 1, n)]


def shown(data):
    """Bytes as text, codes below 32 (icons, markers) as "^"."""
    text = data.split(b"\0")[0].decode("utf-8", "replace")
    return "".join("^" if ord(c) < 32 else c for c in text)


def line_reports(rs):
    out, pending = [], b""
    for r in rs:
        if r[1] != 8:
            continue
        part = r[7:37]
        parts, number = r[3] & 0x0F, r[3] >> 4
        if parts == 2 and number == 1:
            pending = part
            continue
        if parts == 2:
            part = pending + part
        stream = part.split(b"\0")[0]
        if not stream:
            out.append("%d|0|0|" % r[5])
        elif stream[0] >= 32:
            out.append("%d|1|0|%s" % (r[5], shown(stream)))
        else:
            out.append("%d|0|%d|%s" % (r[5], 1 if len(stream) > 1 and stream[1] == 0xBB else 0, shown(stream[2:])))
    return out


def utf16(units):
    return "".join(chr(u) for u in units)


def streams(rs, kind):
    """The transfers of one type: each the payloads of its reports, in order."""
    whole, stream = [], b""
    for r in rs:
        if r[1] != kind:
            continue
        stream += r[7:]
        if r[5] == r[6]:
            whole.append(stream)
            stream = b""
    return whole


def browse_lists(rs):
    lists = streams(rs, 17)
    out = []
    for s in lists:
        lines, selected, i = [], -1, 0
        while i + 2 <= len(s) and s[i] == len(lines):
            icon = s[i + 1]
            i += 2
            units = []
            while i + 1 < len(s) and (s[i] or s[i + 1]):
                units.append(s[i] | (s[i + 1] << 8))
                i += 2
            i += 2
            if icon & 0x80:
                selected = len(lines)
            lines.append(utf16(units))
        out.append("|".join([str(selected)] + lines))
    return out


def main():
    path, what = sys.argv[1], sys.argv[2]
    rs = reports(path)
    if what == "browse":
        print("\n".join(browse_lists(rs)))
    elif what == "status":
        status = [r for r in rs if r[1] == 1]
        if status:
            s = status[-1]
            print("play=%d state=%d" % ((s[5] >> 7) & 1, s[11]))
    elif what == "text":
        kind = int(sys.argv[3])
        texts = [r for r in rs if r[1] == kind]
        if texts:
            r = texts[-1]
            units = []
            for i in range(5, 37, 2):
                u = r[i] | (r[i + 1] << 8)
                if u == 0:
                    break
                units.append(u)
            print(utf16(units))
    elif what == "lines":
        print("\n".join(line_reports(rs)))
    elif what == "message":
        status = [r for r in rs if r[1] == 1]
        if status:
            print(shown(status[-1][25:37]))
    elif what == "twolines":
        two = [r for r in rs if r[1] == 7]
        if two:
            r = two[-1]
            print("%s|%s" % (shown(r[5:18]), shown(r[21:34])))
    elif what == "artwork":
        pictures = streams(rs, 18)
        if not pictures:
            sys.exit(1)
        # The first two bytes carry the length in place of the JPEG's start
        # marker; the last report is padded past the picture's end marker.
        picture = pictures[-1]
        length = picture[0] | (picture[1] << 8)
        open(sys.argv[3], "wb").write(b"\xff\xd8" + picture[2:2 + length])
    elif what == "types":
        print("\n".join(str(r[1]) for r in rs))


main()
