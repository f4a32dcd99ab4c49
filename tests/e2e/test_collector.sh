# A collector's questions on the real lists: files that a board's headings
# or descriptions used to hide, exact names, the other direction (-d),
# several boards, the summary's warnings, and -d reached in the form by F2.
source "$(dirname "$0")/lib.sh"

DATA=$SOURCE_DIR/tests/data
cp "$DATA"/BEEHIV92.LST "$DATA"/BEEHIV94.LST "$DATA"/BFDSLIST.TXT "$DATA"/BFDSOWN.BBS "$WORK"/
FOLDER=$(cd "$WORK" && pwd -P)
python=/usr/bin/python3
[[ -x $python ]] || python=python3

# run_args ARGS...: the program with these arguments in $WORK, its input
# empty; fails unless it ends with status 0 and nothing on standard error.
run_args() {
  local status=0
  rm -f "$WORK/QUENDRAL.TXT"
  (cd "$WORK" && timeout 90 "$QUENDRAL" "$@" </dev/null >"$WORK/stdout" 2>"$WORK/stderr") ||
    status=$?
  ((status == 0)) || fail "$*: exit status $status"
  [[ ! -s $WORK/stderr ]] || fail "$*: standard error was '$(cat "$WORK/stderr")'"
}

expect_stdout() { # LINE DESCRIPTION
  [[ $(cat "$WORK/stdout") == "$1" ]] || fail "$2: standard output was '$(cat "$WORK/stdout")'"
}

# The report's lines after its heading and notes, without their CR.
reported() { awk 'NR > 5 && !body && /^\r?$/ { body = 1; next } body' "$WORK/QUENDRAL.TXT" | tr -d '\r'; }

# ---- A board's headings and descriptions hide nothing under -e ----

for case in "BEEHIV92.LST BEEHIV94.LST FILES.ARK TIME.MWB" \
  "BFDSLIST.TXT BFDSOWN.BBS sortxl.zip wclip.zip"; do
  read -r board mine hidden <<<"$case"
  run_args -e "$board" "$mine"
  for name in $hidden; do
    reported | grep "^$name " >/dev/null || fail "-e $board $mine: $name not reported"
  done
done

# ---- Exact names: the whole name, letter case ignored ----
# (BEEHIV94.LST's INSULTS and JOKES have no extension: two more than a
# count of NAME.EXT lines finds.)

for case in "BEEHIV94.LST BEEHIV92.LST 40 1476" "BEEHIV92.LST BEEHIV94.LST 305 1745" \
  "BFDSLIST.TXT BFDSOWN.BBS 112 842" "BFDSOWN.BBS BFDSLIST.TXT 22 752"; do
  read -r board mine count entries <<<"$case"
  for exact in -x --exact; do
    run_args "$exact" "$board" "$mine"
    expect_stdout "$count of $entries entries of your list reported in $FOLDER/QUENDRAL.TXT" \
      "$exact $board $mine"
    sed -n 7p "$WORK/QUENDRAL.TXT" | grep -q '^ Exact names: ' || fail "$exact: no note in the heading"
    [[ $(reported | wc -l) == "$count" ]] || fail "$exact $board $mine: $(reported | wc -l) lines"
  done
done
# Same base name, other extension: the default rule matches them, -x not.
printf 'ADD2PATH.BAT  a batch file\r\nCAMEL.C64\r\n' >"$WORK/BOARD.LST"
printf 'ADD2PATH.ZIP\r\ncamel.c64\r\nCAMEL.COM\r\n' >"$WORK/MINE.LST"
run_args -x BOARD.LST MINE.LST
[[ $(reported | tr -d ' ') == "$(printf 'ADD2PATH.ZIP\nCAMEL.COM')" ]] ||
  fail "-x on same base names: reported '$(reported)'"

# ---- The other direction ----
# The board's lines your list lacks are, byte for byte, the report of the
# two lists swapped, heading included: it names the list reported from
# first. Only the summary tells which list was whose.

for options in "" "-e" "-x"; do
  for pair in "BFDSOWN.BBS BFDSLIST.TXT" "BFDSLIST.TXT BFDSOWN.BBS"; do
    read -r board mine <<<"$pair"
    # shellcheck disable=SC2086
    run_args $options "$mine" "$board"
    cp "$WORK/QUENDRAL.TXT" "$WORK/swapped"
    swapped_summary=$(cat "$WORK/stdout")
    # shellcheck disable=SC2086
    run_args $options -d "$board" "$mine"
    cmp -s "$WORK/QUENDRAL.TXT" "$WORK/swapped" ||
      fail "-d $options $board $mine: the report differs from the swapped run's"
    [[ $(cat "$WORK/stdout") == "${swapped_summary/of your list/of $board}" ]] ||
      fail "-d $options $board $mine: summary '$(cat "$WORK/stdout")'"
    sed -n 5p "$WORK/QUENDRAL.TXT" |
      grep -q "^ Listing of files in $board that are not included in $mine"$'\r$' ||
      fail "-d $options $board $mine: heading '$(sed -n 5p "$WORK/QUENDRAL.TXT")'"
  done
done

# ---- Several boards ----
# Two real lists and a small one: a file the small board shares with an
# earlier board comes from that board, one it shares with yours is not
# reported, one only it has comes from it. An independent reading of the
# lists (the default key: the name before a blank or dot, 12 bytes, upper
# case) gives the report wanted, each line's board included.
printf '%s\r\n' "FILES.ARK  also on yours" "2ALL.ZIP  also on BFDSLIST" "BBS9112.LZH  also on BEEHIV92" \
  "ONLYHERE.ZIP  only on this board" >"$WORK/SMALL.LST"
boards=(BEEHIV92.LST BFDSLIST.TXT SMALL.LST)
for download in "" -d; do
  run_args $download "${boards[@]}" BEEHIV94.LST
  (cd "$WORK" && "$python" - "$download" "${boards[@]}" BEEHIV94.LST <<'EOF' 2>&1) ||
import re, sys

def lines(name):
    text = open(name, "rb").read().split(b"\x1a")[0].replace(b"\n", b"").replace(b"\0", b"")
    found = text.split(b"\r")
    if found[-1] == b"":
        found.pop()
    return [line[:70].lstrip(b" \t\r\n") if line.startswith(b" ") else line[:70] for line in found]

def key(line):
    return re.match(rb"[^ .]*", line).group(0)[:12].upper()

download, *boards, mine = sys.argv[1:]
mine_lines = lines(mine)
mine_keys = {key(line) for line in mine_lines}
if download:
    seen, wanted = set(), []
    for b, board in enumerate(boards):
        board_lines = lines(board)
        keys = {key(line) for line in board_lines}
        wanted += [(key(line), b, n, line.rstrip(b" ") + b"  " + board.encode())
                   for n, line in enumerate(board_lines) if key(line) not in mine_keys | seen]
        seen |= keys
    heading = ", ".join(boards) + " that are not included in " + mine
else:
    board_keys = set()
    for board in boards:
        board_keys |= {key(line) for line in lines(board)}
    wanted = [(key(line), 0, n, line.ljust(70)) for n, line in enumerate(mine_lines)
              if key(line) not in board_keys]
    heading = mine + " that are not included in " + ", ".join(boards)
wanted = sorted(wanted)
if download:
    # Each file once: its first line, and how many more its board has.
    files = []
    for w in wanted:
        if files and files[-1][0] == w[0]:
            files[-1][2] += 1
        else:
            files.append([w[0], w[3], 0])
    wanted = [line + (b" (and %d more line%s there)" % (more, b"" if more == 1 else b"s")
                      if more else b"") for _, line, more in files]
else:
    wanted = [w[3] for w in wanted]
report = open("QUENDRAL.TXT", "rb").read().split(b"\r\n")
if report[4] != b" Listing of files in " + heading.encode():
    sys.exit("heading " + repr(report[4]))
got = report[6:]  # after the heading's five lines and its line end
for name in (b"ONLYHERE.ZIP  only on this board  SMALL.LST",
             b"2ALL.ZIP  also on BFDSLIST  SMALL.LST"):
    if download and (name in got) != name.startswith(b"ONLYHERE"):
        sys.exit("the small board's line " + repr(name))
if got != wanted:
    print("reported", len(got), "wanted", len(wanted), file=sys.stderr)
    for g, w in zip(got, wanted):
        if g != w:
            sys.exit("got  " + repr(g) + "\nwant " + repr(w))
    sys.exit(1)
EOF
    fail "three boards ${download:-without -d}: the report is not the one wanted"
done
for line in '^2ALL\.ZIP +11,449 +07-22-92 +00:00:00  BFDSLIST\.TXT'$'\r$' \
  '^BBS9112\.LZH +162866 12-01-91  December, 1991 BBS Listings  BEEHIV92\.LST'$'\r$'; do
  grep -E "$line" "$WORK/QUENDRAL.TXT" >/dev/null || fail "three boards with -d: no line $line"
done
# A board that lists a file in several folders gives it once, with the
# count of its other lines; the summary counts the files of each board.
# ZN3UPPCB.PCB is read on past the Ctrl-Z after its line 1157: its last
# 27 files count; ZN3FOLD.OLD's names with + / ? or no extension too;
# CDALLDIR.DIR's section title "ZCPR3.3 Files" is no entry.
cp "$DATA"/ZN3UPPCB.PCB "$DATA"/CDALLDIR.DIR "$DATA"/ZN3FOLD.OLD "$WORK"/
run_args -d -x ZN3UPPCB.PCB CDALLDIR.DIR ZN3FOLD.OLD
expect_stdout "16285 of 20038 entries of ZN3UPPCB.PCB, CDALLDIR.DIR reported in $FOLDER/QUENDRAL.TXT: 67 from ZN3UPPCB.PCB, 16218 from CDALLDIR.DIR; ZN3UPPCB.PCB: read on past a Ctrl-Z at line 1158" \
  "-d -x with a board of many folders"
[[ $(reported | wc -l) == 16285 ]] || fail "-d -x with a board of many folders: $(reported | wc -l) lines"
for line in 'SIG-M.LIB        1788  04-29-84  CDALLDIR.DIR (and 156 more lines there)' \
  'JOIN.ACG         4096  02-09-85  CDALLDIR.DIR (and 105 more lines there)'; do
  [[ $(reported | grep -c "^${line%% *} ") == 1 ]] && reported | grep -xF "$line" >/dev/null ||
    fail "-d -x with a board of many folders: not once as '$line'"
done
[[ $(reported | awk '{ print toupper($1) }' | sort | uniq -d | wc -l) == 0 ]] ||
  fail "-d -x with a board of many folders: a file twice"

# Every board must be there.
status=0
(cd "$WORK" && timeout 90 "$QUENDRAL" -d BEEHIV92.LST NOT-HERE.LST BEEHIV94.LST </dev/null \
  >"$WORK/stdout" 2>"$WORK/stderr") || status=$?
((status == 1)) && [[ $(cat "$WORK/stderr") == "Unable to access file(s): NOT-HERE.LST" ]] ||
  fail "a missing board: status $status, standard error '$(cat "$WORK/stderr")'"

# ---- Counts that warn ----

printf 'Dear friend,\r\n\r\nthe files are on the shelf.\r\n' >"$WORK/LETTER.TXT"
run_args -e LETTER.TXT BEEHIV92.LST
expect_stdout "1476 of 1476 entries of your list reported in $FOLDER/QUENDRAL.TXT; no file entries found in LETTER.TXT: is it a file list?" \
  "-e with a letter as the board"
run_args -e BEEHIV92.LST LETTER.TXT
expect_stdout "0 of 0 entries of your list reported in $FOLDER/QUENDRAL.TXT; no file entries found in LETTER.TXT: is it a file list?" \
  "-e with a letter as yours"
printf 'QZX1.ZIP\r\nQZX2.ZIP\r\nQZX3.ZIP\r\n' >"$WORK/NONE.LST"
run_args BFDSOWN.BBS NONE.LST
expect_stdout "3 of 3 lines of your list reported in $FOLDER/QUENDRAL.TXT; every line of your list reported: none of its files is in BFDSOWN.BBS" \
  "every line reported"
# In a terminal the warning rides on the summary below the last screen.
PROGRAM_ARGS="-e LETTER.TXT BEEHIV92.LST" start_program 25
wait_text 12 24 "$FAREWELL" 10000
send_key Enter
status=$(wait_exit)
((status == 0)) || fail "a warning in a terminal: exit status $status"
expect_line_after 25 "* of * entries of your list reported in $WORK/QUENDRAL.TXT; no file entries found in LETTER.TXT: is it a file list?"

# ---- -d in the form: F2 ----

# finish_form DESCRIPTION: BFDSOWN.BBS and BFDSLIST.TXT typed in the form,
# the run to its end; fails unless it ends with status 0.
finish_form() {
  send_text "BFDSOWN.BBS"
  send_key Enter
  send_text "BFDSLIST.TXT"
  send_key Enter
  wait_text 12 24 "$FAREWELL" 10000
  send_key Enter
  status=$(wait_exit)
  ((status == 0)) || fail "$1: exit status $status"
}

start_program 25
expect_form_screen 25
send_key F2
wait_text 23 4 "$BOARD_FILES_ROW"
wait_cursor 6 49 # back in the field
send_key F2 F2
wait_text 23 4 "$BOARD_FILES_ROW"
finish_form "-d through the form"
expect_line_after 25 "1389 of 6249 lines of BFDSOWN.BBS reported in $WORK/QUENDRAL.TXT"
sed -n 5p "$WORK/QUENDRAL.TXT" |
  grep -q $'^ Listing of files in BFDSOWN.BBS that are not included in BFDSLIST.TXT\r$' ||
  fail "-d through the form: heading '$(sed -n 5p "$WORK/QUENDRAL.TXT")'"
cp "$WORK/QUENDRAL.TXT" "$WORK/by_form"
run_args BFDSLIST.TXT BFDSOWN.BBS
cmp -s "$WORK/QUENDRAL.TXT" "$WORK/by_form" || fail "-d through the form: not the swapped run's report"

# ---- The way of matching in the form: F3 ----
# Each F3 goes on to the next way and the last row shows it; after the
# last comes the first again. The run matches the way shown.

start_program 25
expect_form_screen 25
for matching in "entries only" "exact names" "twins" "all lines" "entries only" "exact names"; do
  send_key F3
  wait_text 23 4 "$(foot_row "your files the board lacks" "$matching")"
done
wait_cursor 6 49 # still in the field
send_key F2
wait_text 23 4 "$(foot_row "the board's files you lack" "exact names")"
finish_form "F3 in the form"
expect_line_after 25 "112 of 842 entries of BFDSOWN.BBS reported in $WORK/QUENDRAL.TXT"
sed -n 7p "$WORK/QUENDRAL.TXT" | grep -q '^ Exact names: ' || fail "F3 in the form: no note of exact names"

echo "all passed"
