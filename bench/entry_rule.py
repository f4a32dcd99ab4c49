#!/usr/bin/env python3
"""How well the entry rule finds the file entries of six real lists.

    python3 bench/entry_rule.py ENTRY_FLAGS [DATA_DIR] [--check] [--misses] [--time ROUNDS]

ENTRY_FLAGS is the built bench/entry_flags.cpp (it runs the program's own
rule); DATA_DIR holds the lists (tests/data by default). Each list's entries
are first found from its own layout, by a reader written for that list
alone (the functions below, one per list); the rule then marks the lines it
takes. The table gives, per list, its lines, the entries by layout and by
the rule, the lines both agree on, and the rule's precision and recall.
--misses prints every line on which the two disagree; --check exits with
status 1 when a list falls below precision 0.999 or recall 0.99; --time
also prints the rule's nanoseconds per line over each list.

The lines are read as the program imports them: a line ends at CR, LF and
NUL are dropped, Ctrl-Z ends the list, and the rule sees the first 70
characters, blanks after the text.
"""

import os
import re
import subprocess
import sys

WIDTH = 70
PRECISION_MIN = 0.999
RECALL_MIN = 0.99


def lines(path):
    with open(path, "rb") as f:
        text = f.read().split(b"\x1a")[0].replace(b"\n", b"").replace(b"\0", b"")
    found = text.split(b"\r")
    if found and found[-1] == b"":
        found.pop()
    return found


# Each reader takes a list's whole lines and gives the set of the indexes of
# its entries.

def cpmcd94(text):
    """Directory sections: a title, `path: ...`, a rule, `Name  Size  Date
    Description`, a rule of dashed columns; then the entries, each at the
    start of a line, with continuation lines (31 blanks and `|`) under them,
    up to the next full rule."""
    entries, in_body = set(), False
    for n, line in enumerate(text):
        if re.fullmatch(rb"-+ +-+ +-+ +-+", line):
            in_body = n > 0 and text[n - 1].startswith(b"Name ")
        elif re.fullmatch(rb"-+", line):
            in_body = False
        elif in_body and line[:1] not in (b"", b" "):
            entries.add(n)
    return entries


def beehive(text):
    """A banner and BBS information, then, after the `Master List` box, file
    areas: a title boxed by dashed rules, free text indented one blank, the
    entries at the start of a line with continuation lines indented under
    them, and a closing `> Total ...` or `> No files ...` line."""
    entries, in_areas = set(), False
    for n, line in enumerate(text):
        if b"Master List of ALL files" in line:
            in_areas = True
        elif in_areas and line[:1] not in (b"", b" ", b"-", b">"):
            entries.add(n)
    return entries


def genie89(text):
    """A preface indented one blank, then categories (`    Library  N. ...`),
    each followed by one line per file, at the start of the line."""
    entries, in_libraries = set(), False
    for n, line in enumerate(text):
        if line.startswith(b"    Library "):
            in_libraries = True
        elif in_libraries and line[:1] not in (b"", b" "):
            entries.add(n)
    return entries


def bfdslist(text):
    """A CP437 header box, then the area's box (its last line starts with
    the corner 0xD3); each entry is one blank and the name, its description
    indented 9 or 10 blanks under it; the area's sub-total ends the
    entries."""
    entries, in_area = set(), False
    for n, line in enumerate(text):
        if line.startswith(b"\xd3") and n >= 1 and b"Area:" in text[n - 1]:
            in_area = True
        elif line.startswith(b"  Area sub-total"):
            in_area = False
        elif in_area and re.match(rb" [^ ]", line):
            entries.add(n)
    return entries


def bfdsown(text):
    """No header: each entry at the start of a line, its description
    indented 33 blanks under it."""
    return {n for n, line in enumerate(text) if line[:1] not in (b"", b" ")}


LISTS = [
    ("CPMCD94.TXT", cpmcd94),
    ("BEEHIV94.LST", beehive),
    ("BEEHIV92.LST", beehive),
    ("GENIE89.LST", genie89),
    ("BFDSLIST.TXT", bfdslist),
    ("BFDSOWN.BBS", bfdsown),
]


def records(text):
    return [line[:WIDTH].ljust(WIDTH) for line in text]


def rule_flags(entry_flags, text):
    given = b"".join(record + b"\n" for record in records(text))
    out = subprocess.run([entry_flags], input=given, stdout=subprocess.PIPE, check=True).stdout
    flags = out.strip()
    if len(flags) != len(text):
        sys.exit(f"entry_flags gave {len(flags)} flags for {len(text)} lines")
    return {n for n, flag in enumerate(flags) if flag == ord("1")}


def rule_time(entry_flags, text, rounds):
    given = b"".join(record + b"\n" for record in records(text))
    out = subprocess.run([entry_flags, str(rounds)], input=given, stdout=subprocess.PIPE,
                         check=True).stdout
    return out.decode().split(" ns")[0]


def main(args):
    flags = [a for a in args if a.startswith("--")]
    rounds = None
    if "--time" in args:
        at = args.index("--time")
        rounds = int(args[at + 1])
        args = args[:at] + args[at + 2:]
        flags.remove("--time")
    paths = [a for a in args if not a.startswith("--")]
    if not paths or len(paths) > 2 or set(flags) - {"--check", "--misses"}:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    entry_flags = paths[0]
    data = paths[1] if len(paths) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data")
    header = f"{'list':<14}{'lines':>7}{'layout':>8}{'rule':>7}{'both':>7}{'precision':>11}{'recall':>8}"
    if rounds:
        header += f"{'ns/line':>9}"
    print(header)
    failed = []
    for name, reader in LISTS:
        text = lines(os.path.join(data, name))
        truth = reader(text)
        taken = rule_flags(entry_flags, text)
        both = len(truth & taken)
        precision = both / len(taken) if taken else 0.0
        recall = both / len(truth) if truth else 0.0
        row = f"{name:<14}{len(text):>7}{len(truth):>8}{len(taken):>7}{both:>7}{precision:>11.4f}{recall:>8.4f}"
        if rounds:
            row += f"{rule_time(entry_flags, text, rounds):>9}"
        print(row)
        if precision < PRECISION_MIN or recall < RECALL_MIN:
            failed.append(name)
        if "--misses" in flags:
            for n in sorted(truth ^ taken):
                kind = "missed" if n in truth else "taken "
                print(f"    {kind} {n + 1:>6}: {text[n].decode('cp437').rstrip()}")
    if "--check" in flags and failed:
        print(f"below precision {PRECISION_MIN} or recall {RECALL_MIN}: {' '.join(failed)}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
