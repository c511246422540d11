#!/usr/bin/env python3
"""Reads what the program wrote to a stand-in CDJ player's "out" file: its
65-byte output reports, one after another.

  cdj_out.py out browse     every browse list (type 17), one a line:
                            "<selected line>|<line 0>|<line 1>|..."
  cdj_out.py out status     the newest status report (type 1):
                            "play=<play light> state=<play state>"
  cdj_out.py out text N     the newest text of text report type N (2, 3, 4, 6)
  cdj_out.py out types      the report types in order, one a line
"""
import sys

REPORT = 65


def reports(path):
    data = open(path, "rb").read()
    return [data[i:i + REPORT] for i in range(0, len(data) - REPORT + 1, REPORT)]


def utf16(units):
    return "".join(chr(u) for u in units)


def browse_lists(rs):
    lists, stream = [], b""
    for r in rs:
        if r[1] != 17:
            continue
        stream += r[7:]
        if r[5] == r[6]:
            lists.append(stream)
            stream = b""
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
    elif what == "types":
        print("\n".join(str(r[1]) for r in rs))


main()
