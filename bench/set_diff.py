#!/usr/bin/env python3
"""The job in Python with a set of the board's keys.

    python3 set_diff.py BOARD_LIST USER_LIST >REPORT_LINES

Prints, one per line, the report lines QUENDRAL writes: each line of the
user's list whose key the board's list lacks, in key order, equal keys in
list order. Lines end at CR (LF and NUL dropped), the list ends at its
first Ctrl-Z; a line is its first 70 bytes, leading white space removed
when it begins with a blank, padded to 70; the key is that text up to its
first blank or dot, upper case, cut to 12 and padded to 12.
"""

import sys

UPPER = bytes.maketrans(b"abcdefghijklmnopqrstuvwxyz", b"ABCDEFGHIJKLMNOPQRSTUVWXYZ")


def lines_of(path):
    with open(path, "rb") as f:
        data = f.read()
    data = data.split(b"\x1a", 1)[0].replace(b"\n", b"").replace(b"\0", b"")
    lines = data.split(b"\r")
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def key_of(line):
    if line[:1] == b" ":
        line = line[:70].lstrip(b" \t\r\n")
    return line.split(b" ", 1)[0].split(b".", 1)[0][:12].translate(UPPER)


def report_line(line):
    line = line[:70]
    if line[:1] == b" ":
        line = line.lstrip(b" \t\r\n")
    return line.ljust(70)


def main():
    board = set(map(key_of, lines_of(sys.argv[1])))
    missing = [line for line in lines_of(sys.argv[2]) if key_of(line) not in board]
    missing.sort(key=lambda line: key_of(line).ljust(12))
    sys.stdout.buffer.write(b"".join(report_line(line) + b"\n" for line in missing))


main()
