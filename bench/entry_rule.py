#!/usr/bin/env python3
"""How many lines the entries-only report keeps, and what a wider name rule
would change.

    python3 bench/entry_rule.py BOARD:MINE [BOARD:MINE ...]
    python3 bench/entry_rule.py --long-names

For each pair (the board's list, then the user's) it prints the lines of
the user's list, the lines of the full report, the entries under the 8.3
rule and those reported, and the same under a wide rule (a name of any
length before the dot, an extension of any length), followed by every line
that only the wide rule takes. --long-names does the same for a small list
with long names made up here, against an empty board.

It reads the lists as the program does (a line ends at CR, LF and NUL are
dropped, Ctrl-Z ends the list, 70 characters count) and keys them alike
(leading white space off a line that starts with a blank, then up to the
first blank or dot, upper case, 12 characters).
"""

import os
import re
import sys
import tempfile

NAME = rb"[A-Za-z0-9!#$%&'()@^_`{}~-]"


def entry_rule(name_max, extension_max):
    return re.compile(rb"%s{1,%d}\.%s{1,%d}(?:[ \t]|$)" % (NAME, name_max, NAME, extension_max))


RULE_83 = entry_rule(8, 3)
RULE_WIDE = entry_rule(255, 255)


def lines(path):
    with open(path, "rb") as f:
        text = f.read().split(b"\x1a")[0].replace(b"\n", b"").replace(b"\0", b"")
    found = text.split(b"\r")
    if found and found[-1] == b"":
        found.pop()
    return [line[:70] for line in found]


def key(line):
    if line.startswith(b" "):
        line = line.lstrip(b" \t\r\n")
    return re.match(rb"[^ .]*", line).group(0)[:12].upper()


def measure(board, mine):
    board_keys = {key(line) for line in lines(board)}
    user = lines(mine)
    reported = [line for line in user if key(line) not in board_keys]
    entries = [line for line in user if RULE_83.match(line)]
    wide = [line for line in user if RULE_WIDE.match(line)]
    print(f"{os.path.basename(mine)} against {os.path.basename(board)}: "
          f"{len(user)} lines, {len(reported)} reported; "
          f"8.3: {len(entries)} entries, {sum(1 for l in reported if RULE_83.match(l))} reported; "
          f"wide: {len(wide)} entries, {sum(1 for l in reported if RULE_WIDE.match(l))} reported")
    missing = {id(line) for line in reported}
    for line in wide:
        if not RULE_83.match(line):
            print("    only wide%s: %s" % (", reported" if id(line) in missing else "",
                                          line.decode("cp437").rstrip()))


# A list in the usual layout, but from a system with long names: some of
# them long, some with several dots, and the kind of prose a list has.
LONG_NAMES = """\
Files in area "Utilities" -- updated 12-22-26
----------------------------------------------
Sysop: Jo Example   Phone: (02) 975-4982

backup-tool-2.4.zip     123456  12-01-26  Incremental backup
                        for DOS and Linux; see backup.cfg
DiskCleaner.zip          23456  11-03-26  Removes temp files
notes.markdown            4312  10-10-26  Notes on the area
README.1ST                1200  01-01-26  Read this first
photo_2026.jpeg         845123  07-07-26  The sysop's cat
OLDTOOL.ZIP              11449  07-22-92  A tool from 1992
   setup.exe and config.ini are in the archive
| more description
2.6 release notes follow
1.10b fixes the date bug
VeryLongProgramName.exe 99999  02-02-26  A long name
source.tar.gz           55555  03-03-26  Sources
doc.html                 3333  04-04-26  A page
index.htm                2222  04-04-26  Another page
Thanks.Enjoy the files
e-mail.address below
mp3player.deb           77777  05-05-26  Player
GAME.ZIP                88888  06-06-26  A game

Total: 13 files
"""


def main(args):
    if args == ["--long-names"]:
        with tempfile.TemporaryDirectory() as folder:
            board, mine = os.path.join(folder, "EMPTY.LST"), os.path.join(folder, "LONGNAME.LST")
            open(board, "wb").close()
            with open(mine, "wb") as f:
                f.write(LONG_NAMES.replace("\n", "\r\n").encode())
            measure(board, mine)
        return 0
    if not args or any(":" not in pair for pair in args):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    for pair in args:
        measure(*pair.split(":", 1))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
