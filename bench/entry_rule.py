#!/usr/bin/env python3
"""How well the entry rule finds the file entries, and their names, of real lists.

    python3 bench/entry_rule.py ENTRY_FLAGS [DATA_DIR] [--check] [--misses] [--time ROUNDS]

ENTRY_FLAGS is the built bench/entry_flags.cpp (it runs the program's own
rule); DATA_DIR holds the lists (tests/data by default). Each list's entries
are first found from its own layout, by a reader written for that list
alone (the functions below, one per list), with the name each gives; the
rule then marks the lines it takes and names their names. The table gives,
per list, its lines, the entries by layout and by the rule, the lines both
agree on, the rule's precision and recall, and how many of the lines both
take the rule names otherwise. --misses prints every line on which the two
disagree; --check exits with status 1 when a list falls below precision
0.995 or recall 0.99, or a name is wrong; --time also prints the rule's
nanoseconds per line over each list.

The lines are read as the program imports them (tables/textimport.h): CR,
LF, CR LF and LF CR end a line, NUL is dropped, a byte-order mark at the
start too, a Ctrl-Z ends the list unless 128 bytes follow it that are not
all Ctrl-Z or NUL; the rule sees the first 140 characters, as under -x,
blanks after the text.
"""

import os
import re
import subprocess
import sys

# The rule sees a line's first 140 characters under -x (the line field and
# the key field it reads on into before the key is written), 82 under -e.
WIDTH = 140
PRECISION_MIN = 0.995
RECALL_MIN = 0.99


def lines(path):
    with open(path, "rb") as f:
        text = f.read()
    text = text[3:] if text.startswith(b"\xef\xbb\xbf") else text
    found, at, line = [], 0, b""
    ends = re.compile(rb"\r\0*\n?|\n\0*\r?|\x1a")
    after_mark = re.compile(rb"[\x1a\0]*(\r\0*\n?|\n\0*\r?)?")
    while at < len(text):
        end = ends.search(text, at)
        if not end:
            if text[at:].replace(b"\0", b""):
                found.append(text[at:].replace(b"\0", b""))
            break
        piece = text[at:end.start()].replace(b"\0", b"")
        if end.group() != b"\x1a":
            found.append(piece)
            at = end.end()
            continue
        if piece:
            found.append(piece)
        after = text[end.end():]
        if len(after) < 128 or not after.strip(b"\x1a\0"):
            break
        at = after_mark.match(text, end.end()).end()
    return found


def first_name(line):
    """The first word of an entry line, a trailing dot left out."""
    word = line.split()[0]
    return word[:-1] if word.endswith(b".") else word


def named(text, entries):
    return {n: first_name(text[n]) for n in entries}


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
    each followed by one line per file, at the start of the line, the name
    before a tab (one holds a blank: `CPM LOADER`)."""
    entries, in_libraries = {}, False
    for n, line in enumerate(text):
        if line.startswith(b"    Library "):
            in_libraries = True
        elif in_libraries and line[:1] not in (b"", b" "):
            entries[n] = line.split(b"\t")[0].rstrip(b" ") if b"\t" in line else first_name(line)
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


def zn3uppcb(text):
    """No heading: each entry at the start of a line, `NAME.EXT  size
    MM-DD-YY  description`, continuation lines of 31 blanks and `| `; the
    entries after the Ctrl-Z inside it are read too."""
    return {n for n, line in enumerate(text) if line[:1] not in (b"", b" ")}


def zn3upbbs(text):
    """A banner indented one blank, then one line a file at its start."""
    return {n for n, line in enumerate(text) if line[:1] not in (b"", b" ")}


def zn3fold(text):
    """Each entry the line after a dashed separator (`----`, `---`, `-----`):
    `NAME.EXT - CATEGORY`, the name alone, or with `(G7:) Rcvd: ...`."""
    return {n for n, line in enumerate(text)
            if n > 0 and re.fullmatch(rb"-{3,}", text[n - 1].rstrip()) and line.strip()}


def cdalldir(text):
    """Sections as CPMCD94.TXT's: a rule, a title, `path: ...`, a rule,
    `Name  Size  Date  Description` and a rule of dashed columns, then the
    entries at the start of a line, continuation lines indented."""
    return cpmcd94(text)


def cdwc30(text):
    """No heading: every line a file, its name padded to 14 columns."""
    return {n for n, line in enumerate(text) if line[:1] not in (b"", b" ")}


def beenew(text):
    """As the board's list of all files: after the `Master List` box, the
    areas' entries at the start of a line."""
    entries, in_areas = set(), False
    for n, line in enumerate(text):
        if b"Master List of NEW files" in line:
            in_areas = True
        elif in_areas and line[:1] not in (b"", b" ", b"-", b">"):
            entries.add(n)
    return entries


def cpmugdir(text):
    """A catalogue number, then the name in the second column; `<deleted>`
    and `<see S01>` stand where a volume lost an item."""
    entries = {}
    for n, line in enumerate(text):
        found = re.match(rb"[A-Z]\d+(\.\d+[A-Z]?)? +([^ <]\S*)", line)
        if found and not re.fullmatch(rb"\d+[kK]", found.group(2)):
            name = found.group(2)
            entries[n] = name[:-1] if name.endswith(b".") else name
    return entries


def listing(text):
    """`ls -l` lines: a regular file's (mode `-...`) name last, a path's
    last part; folders, links, `total N` and `./dir:` lines are none."""
    entries = {}
    for n, line in enumerate(text[:]):
        found = re.match(rb"-[rwxsStT-]{9}\S* +\d+ +\S+ +(\S+ +)?\d+ +[A-Z][a-z]{2} +\d+ +"
                         rb"[\d:]+ +(.*)$", line)
        if found:
            entries[n] = found.group(2).rstrip(b" ").rsplit(b"/", 1)[-1]
    return entries


def zn12dir(text):
    """A CP/M directory, four names a line: `NAME    .EXT size : ...`, the
    name and extension padded; after it, sections "Library directory for
    B0:NAME.LBR" (or "Archive directory for") list a file's members in the
    same columns, up to a blank line: they are no files of the board. The
    names, in order."""
    names, members = [], False
    for line in text:
        if re.match(rb"(Library|Archive) directory for ", line):
            members = True
            continue
        if not line.strip():
            members = False
            continue
        if members:
            continue
        for column in re.findall(rb"(\S[^.]{0,7}\.[^ ]{0,3} *) *\d+[rk]", line):
            name = column[:12].replace(b" ", b"")
            names.append(name[:-1] if name.endswith(b".") else name)
    return names


def shdfiles(text):
    """No heading: `NAME description`, one line a file."""
    return {n for n, line in enumerate(text) if line[:1] not in (b"", b" ")}


# The six lists of the first measure, then the eleven that showed other
# layouts; ZN12DIR.DIR, several names a line, is measured by its names (its
# reader gives a list of them).
LISTS = [
    ("CPMCD94.TXT", cpmcd94),
    ("BEEHIV94.LST", beehive),
    ("BEEHIV92.LST", beehive),
    ("GENIE89.LST", genie89),
    ("BFDSLIST.TXT", bfdslist),
    ("BFDSOWN.BBS", bfdsown),
    ("ZN3UPPCB.PCB", zn3uppcb),
    ("ZN3UPBBS.BBS", zn3upbbs),
    ("ZN3FOLD.OLD", zn3fold),
    ("CDALLDIR.DIR", cdalldir),
    ("CDWC30.TXT", cdwc30),
    ("BEENEW94.LST", beenew),
    ("CPMUGDIR.DIR", cpmugdir),
    ("SLK12LSR.TXT", listing),
    ("SLK12FL.TXT", listing),
    ("SHDFILES.BBS", shdfiles),
    ("ZN12DIR.DIR", zn12dir),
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


def rule_names(entry_flags, text):
    given = b"".join(record + b"\n" for record in records(text))
    out = subprocess.run([entry_flags, "--names"], input=given, stdout=subprocess.PIPE,
                         check=True).stdout
    return out.split(b"\n")[:len(text)]


def rule_entries(entry_flags, text):
    given = b"".join(record + b"\n" for record in records(text))
    out = subprocess.run([entry_flags, "--entries"], input=given, stdout=subprocess.PIPE,
                         check=True).stdout
    return out.split(b"\n")[:-1]


def several_names_row(entry_flags, text, truth, flags):
    """A list of several names a line has no line for each entry: its names
    are compared as they are, each true name matched once."""
    taken = rule_entries(entry_flags, text)
    left = {}
    for name in truth:
        left[name] = left.get(name, 0) + 1
    both, false = 0, []
    for name in taken:
        if left.get(name, 0) > 0:
            left[name] -= 1
            both += 1
        else:
            false.append(name)
    if "--misses" in flags:
        for name in false:
            print(f"    taken  {name.decode('cp437')}")
        for name, count in left.items():
            for _ in range(count):
                print(f"    missed {name.decode('cp437')}")
    return len(taken), both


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
    header = (f"{'list':<14}{'lines':>7}{'layout':>8}{'rule':>7}{'both':>7}{'precision':>11}"
              f"{'recall':>8}{'misnamed':>9}")
    if rounds:
        header += f"{'ns/line':>9}"
    print(header)
    failed = []
    for name, reader in LISTS:
        text = lines(os.path.join(data, name))
        truth = reader(text)
        if isinstance(truth, list):
            taken, both = several_names_row(entry_flags, text, truth, flags)
            precision = both / taken if taken else 0.0
            recall = both / len(truth) if truth else 0.0
            row = (f"{name:<14}{len(text):>7}{len(truth):>8}{taken:>7}{both:>7}"
                   f"{precision:>11.4f}{recall:>8.4f}{'-':>9}")
            if rounds:
                row += f"{rule_time(entry_flags, text, rounds):>9}"
            print(row)
            if precision < PRECISION_MIN or recall < RECALL_MIN:
                failed.append(name)
            continue
        if not isinstance(truth, dict):
            truth = named(text, truth)
        taken = rule_flags(entry_flags, text)
        names = rule_names(entry_flags, text)
        common = set(truth) & taken
        both = len(common)
        misnamed = sorted(n for n in common if names[n] != truth[n])
        precision = both / len(taken) if taken else 0.0
        recall = both / len(truth) if truth else 0.0
        row = (f"{name:<14}{len(text):>7}{len(truth):>8}{len(taken):>7}{both:>7}"
               f"{precision:>11.4f}{recall:>8.4f}{len(misnamed):>9}")
        if rounds:
            row += f"{rule_time(entry_flags, text, rounds):>9}"
        print(row)
        if precision < PRECISION_MIN or recall < RECALL_MIN or misnamed:
            failed.append(name)
        if "--misses" in flags:
            for n in sorted(set(truth) ^ taken):
                kind = "missed" if n in truth else "taken "
                print(f"    {kind} {n + 1:>6}: {text[n].decode('cp437').rstrip()}")
            for n in misnamed:
                print(f"    named  {n + 1:>6}: {names[n].decode('cp437')} for {truth[n].decode('cp437')}")
    if "--check" in flags and failed:
        print(f"below precision {PRECISION_MIN} or recall {RECALL_MIN}: {' '.join(failed)}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
