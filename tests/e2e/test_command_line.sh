# The command line: --help, --version and usage errors, which leave the
# terminal alone; the two names, which take the form's place, of any length
# and in any folder; the summary line of a scripted run; a name that is not
# there; and -e, through the command line and through the form, on two
# real pairs of lists.
source "$(dirname "$0")/lib.sh"

DATA=$SOURCE_DIR/tests/data
cp "$DATA"/BEEHIV92.LST "$DATA"/BEEHIV94.LST "$DATA"/BFDSLIST.TXT "$DATA"/BFDSOWN.BBS "$WORK"/

# run_args ARGS...: the program with these arguments in $WORK, its input
# empty; sets RUN_STATUS and leaves $WORK/stdout and $WORK/stderr.
run_args() {
  set +e
  (cd "$WORK" && timeout 90 "$QUENDRAL" "$@" </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
  RUN_STATUS=$?
  set -e
}

expect_status() { # STATUS DESCRIPTION
  ((RUN_STATUS == $1)) || fail "$2: exit status $RUN_STATUS, wanted $1"
}

expect_empty() { # FILE DESCRIPTION
  [[ ! -s $WORK/$1 ]] || fail "$2: $1 was '$(cat "$WORK/$1")'"
}

summary_of() { # COUNT TOTAL UNIT
  echo "$1 of $2 $3 of your list reported in $(cd "$WORK" && pwd -P)/QUENDRAL.TXT"
}

expect_summary() { # COUNT TOTAL UNIT DESCRIPTION
  [[ $(cat "$WORK/stdout") == "$(summary_of "$1" "$2" "$3")" ]] ||
    fail "$4: standard output was '$(cat "$WORK/stdout")'"
}

expect_report() { # EXPECTED_FILE DESCRIPTION
  undated_report "$WORK/QUENDRAL.TXT" | cmp -s - "$1" ||
    fail "$2: the report differs from $(basename "$1"): $(undated_report "$WORK/QUENDRAL.TXT" |
      cmp - "$1" 2>&1 | head -1)"
}

# ---- Options ----

for help in --help -h; do
  run_args "$help"
  expect_status 0 "$help"
  expect_empty stderr "$help"
  [[ $(head -1 "$WORK/stdout") == "usage: quendral [-cdetux] [--format FORMAT] [-o FILE] [BBSLIST... MYLIST]" ]] ||
    fail "$help: first line '$(head -1 "$WORK/stdout")'"
  grep -q -e '-e, --entries-only' "$WORK/stdout" || fail "$help: -e not described"
done

run_args --version
expect_status 0 "--version"
expect_empty stderr "--version"
[[ $(head -1 "$WORK/stdout") =~ ^quendral\ [0-9]+\.[0-9]+\.[0-9]+$ ]] &&
  grep -qx 'Copyright (c) 2026 the QUENDRAL authors' "$WORK/stdout" && grep -q '^MIT licence' "$WORK/stdout" ||
  fail "--version printed '$(cat "$WORK/stdout")'"

declare -A usage_errors=(
  ["an unknown option"]="--bogus"
  ["an unknown short option"]="-z ALLFILES.TXT MYFILES.TXT"
  ["an unknown option among grouped ones"]="-xz ALLFILES.TXT MYFILES.TXT"
  ["one name"]="ALLFILES.TXT"
  ["one name after options"]="-d -x ALLFILES.TXT"
)
for error in "${!usage_errors[@]}"; do
  # shellcheck disable=SC2086
  run_args ${usage_errors[$error]}
  expect_status 2 "$error"
  expect_empty stdout "$error"
  [[ $(wc -l <"$WORK/stderr") == 1 && $(cat "$WORK/stderr") == "quendral: "*usage:* ]] ||
    fail "$error: standard error was '$(cat "$WORK/stderr")'"
  [[ ! -e $WORK/QUENDRAL.TXT && ! -e $WORK/TEMPSTRU.DBF ]] || fail "$error: the run started"
done

# In a terminal of 24 rows: the text and nothing else, the modes as they
# were; the whole help is on the screen, with a row for the command above
# it and one for the prompt below it.
for args in --help --version --bogus; do
  PROGRAM_ARGS=$args start_program 24
  status=$(wait_exit)
  wanted=0
  [[ $args == --bogus ]] && wanted=2
  ((status == wanted)) || fail "$args in a terminal: exit status $status"
  screen | grep -e "$SHADE" -e "$BANNER" >/dev/null && fail "$args in a terminal: something drawn"
  first=$(screen | head -1)
  [[ $first == "usage: quendral"* || $first == "quendral "* || $first == "quendral: "* ]] ||
    fail "$args in a terminal: first row '$(screen | head -1)'"
  prompt_row=$(screen | grep -n '^END' | cut -d: -f1)
  ((prompt_row <= 23)) || fail "$args in a terminal: the prompt comes on row $prompt_row of 24"
  expect_modes_restored
done

# ---- Names on the command line ----

# The report of the real pair is byte for byte the one the form gives; names
# typed in lower case are found, and the heading holds them in upper case.
for names in "BEEHIV94.LST BEEHIV92.LST" "beehiv94.lst beehiv92.lst"; do
  rm -f "$WORK/QUENDRAL.TXT"
  # shellcheck disable=SC2086
  run_args $names
  expect_status 0 "names $names"
  expect_empty stderr "names $names"
  expect_summary 14 1856 lines "names $names"
  expect_report "$DATA/beehive_expected.txt" "names $names"
done
expect_no_work_files "$WORK" "names on the command line"

# Long names in long folders, one given from the root and one relative.
long="a folder whose name is longer than any field/with.dots in/$(rep x 120)"
mkdir -p "$WORK/$long"
cp "$WORK/BEEHIV94.LST" "$WORK/$long/The Board's Complete List Of All Files.txt"
cp "$WORK/BEEHIV92.LST" "$WORK/$long/my files"
bbs=$(cd "$WORK" && pwd -P)/$long/The\ Board\'s\ Complete\ List\ Of\ All\ Files.txt
rm -f "$WORK/QUENDRAL.TXT"
run_args "$bbs" "$long/my files"
expect_status 0 "long names"
expect_empty stderr "long names"
expect_summary 14 1856 lines "long names"
# A last part without a dot gets one in the heading, as in the form.
heading=$(report_heading "${long^^}/MY FILES." "${bbs^^}")
[[ $(head -c ${#heading} "$WORK/QUENDRAL.TXT" | undated_report /dev/stdin) == "$heading" ]] ||
  fail "long names: heading '$(head -6 "$WORK/QUENDRAL.TXT")'"
[[ $(tail -n +7 "$WORK/QUENDRAL.TXT") == "$(tail -n +7 "$DATA/beehive_expected.txt")" ]] ||
  fail "long names: the reported lines differ"

# A leading blank and a '\' belong to a name from the command line: ' X.TXT'
# and 'A\B.TXT' are those files, not X.TXT or the file B.TXT in folder A.
mkdir "$WORK/A"
cp "$WORK/BEEHIV92.LST" "$WORK/ X.TXT"
cp "$WORK/BEEHIV92.LST" "$WORK/A\B.TXT"
cp "$WORK/BEEHIV94.LST" "$WORK/X.TXT"
cp "$WORK/BEEHIV94.LST" "$WORK/A/B.TXT"
for given in " X.TXT" 'A\B.TXT'; do
  rm -f "$WORK/QUENDRAL.TXT"
  run_args BEEHIV94.LST "$given"
  expect_status 0 "the name '$given'"
  expect_empty stderr "the name '$given'"
  expect_summary 14 1856 lines "the name '$given'"
  heading=$(report_heading "$given" BEEHIV94.LST)
  [[ $(head -c ${#heading} "$WORK/QUENDRAL.TXT" | undated_report /dev/stdin) == "$heading" ]] ||
    fail "the name '$given': heading '$(head -6 "$WORK/QUENDRAL.TXT")'"
done
rm -rf "$WORK/A" "$WORK/ X.TXT" "$WORK/A\B.TXT" "$WORK/X.TXT"

# A name that is not there: the script is told which, as it gave it; the
# empty input leaves the question unanswered, so nothing is made and the
# status says so.
rm -f "$WORK/QUENDRAL.TXT"
run_args BEEHIV94.LST not-here
expect_status 1 "a missing name"
expect_empty stdout "a missing name"
[[ $(cat "$WORK/stderr") == "Unable to access file(s): not-here" ]] ||
  fail "a missing name: standard error was '$(cat "$WORK/stderr")'"
[[ ! -e $WORK/QUENDRAL.TXT ]] || fail "a missing name: a report was written"
expect_no_work_files "$WORK" "a missing name"

# In a terminal the phases run on their screens and the farewell stays,
# and the summary line comes below it once the terminal is restored.
rm -f "$WORK/QUENDRAL.TXT"
PROGRAM_ARGS="BEEHIV94.LST BEEHIV92.LST" start_program 25
wait_text 12 24 "$FAREWELL" 10000
send_key Enter
status=$(wait_exit)
((status == 0)) || fail "names in a terminal: exit status $status"
expect_final_farewell 25
expect_line_after 25 "* of * lines of your list reported in $WORK/QUENDRAL.TXT"
expect_prompt_below 25
expect_modes_restored
expect_report "$DATA/beehive_expected.txt" "names in a terminal"

# Keys from the terminal, output to a file: nothing is drawn, and the
# farewell, which no one sees, does not hold the run up for its 3 seconds.
rm -f "$WORK/QUENDRAL.TXT"
PROGRAM_ARGS="BEEHIV94.LST BEEHIV92.LST >out" start_program 25
status=$(wait_exit 2900)
((status == 0)) || fail "output to a file: exit status $status"
[[ $(screen | tr -d ' \n') == END ]] || fail "output to a file: something drawn"
[[ $(cat "$WORK/out") == "$(summary_of 14 1856 lines)" ]] ||
  fail "output to a file: standard output was '$(cat "$WORK/out")'"
expect_modes_restored

# A summary line that cannot be written is no success: status 1, and the
# reason on standard error.
rm -f "$WORK/QUENDRAL.TXT"
set +e
(cd "$WORK" && timeout 90 "$QUENDRAL" BEEHIV94.LST BEEHIV92.LST </dev/null >/dev/full 2>"$WORK/stderr")
RUN_STATUS=$?
set -e
expect_status 1 "summary to /dev/full"
grep -qE '^[A-Za-z]+\([0-9]+\)  write error standard output: No space left on device \(28\)$' \
  "$WORK/stderr" || fail "summary to /dev/full: standard error was '$(cat "$WORK/stderr")'"

# Help or a version that cannot be written is no success either.
for words in --help --version; do
  set +e
  (cd "$WORK" && timeout 90 "$QUENDRAL" "$words" </dev/null >/dev/full 2>"$WORK/stderr")
  RUN_STATUS=$?
  set -e
  expect_status 1 "$words to /dev/full"
  [[ $(cat "$WORK/stderr") == "quendral: write error standard output: No space left on device (28)" ]] ||
    fail "$words to /dev/full: standard error was '$(cat "$WORK/stderr")'"
done

# ---- File entries only ----

for args in "-e BEEHIV94.LST BEEHIV92.LST" "BEEHIV94.LST --entries-only BEEHIV92.LST"; do
  rm -f "$WORK/QUENDRAL.TXT"
  # shellcheck disable=SC2086
  run_args $args
  expect_status 0 "$args"
  expect_empty stderr "$args"
  expect_summary 4 1476 entries "$args"
  expect_report "$DATA/beehive_entries_expected.txt" "$args"
done

rm -f "$WORK/QUENDRAL.TXT"
set +e
printf 'BEEHIV94.LST\nBEEHIV92.LST\n' |
  (cd "$WORK" && timeout 90 "$QUENDRAL" -e >"$WORK/stdout" 2>"$WORK/stderr")
RUN_STATUS=$?
set -e
expect_status 0 "-e with the form"
expect_empty stderr "-e with the form"
expect_summary 4 1476 entries "-e with the form"
expect_report "$DATA/beehive_entries_expected.txt" "-e with the form"

# BFDS, both ways: every reported line is an entry of the user's list whose
# key no entry of the board's list has, and every such entry is reported, as an
# independent reading of both lists finds them: the entries of BFDSOWN.BBS
# are its lines that start with a non-blank, those of BFDSLIST.TXT its lines
# of one blank and a non-blank between the area's box and its sub-total.
python=/usr/bin/python3
[[ -x $python ]] || python=python3
for pair in "BFDSLIST.TXT BFDSOWN.BBS 111 842" "BFDSOWN.BBS BFDSLIST.TXT 21 752"; do
  read -r board mine reported entries <<<"$pair"
  rm -f "$WORK/QUENDRAL.TXT"
  run_args -e "$board" "$mine"
  expect_status 0 "-e, $mine against $board"
  expect_empty stderr "-e, $mine against $board"
  expect_summary "$reported" "$entries" entries "-e, $mine against $board"
  (cd "$WORK" && "$python" - "$board" "$mine" <<'EOF') ||
import re, sys

def lines(name):
    text = open(name, "rb").read().split(b"\x1a")[0].replace(b"\n", b"").replace(b"\0", b"")
    found = text.split(b"\r")
    if found[-1] == b"":
        found.pop()
    return [line[:70] for line in found]

def moved_left(line):
    return line.lstrip(b" \t\r\n") if line.startswith(b" ") else line

def key(line):
    return re.match(rb"[^ .]*", moved_left(line)).group(0)[:12].upper()

def entries(name, text):
    if name == "BFDSOWN.BBS":
        return [n for n, line in enumerate(text) if line[:1] not in (b"", b" ")]
    area = next(n for n, line in enumerate(text) if b"Area:" in line) + 2
    total = next(n for n, line in enumerate(text) if line.startswith(b"  Area sub-total"))
    return [n for n in range(area, total) if re.match(rb" [^ ]", text[n])]

board_name, mine_name = sys.argv[1:]
board_lines = lines(board_name)
board = {key(board_lines[n]) for n in entries(board_name, board_lines)}
mine = lines(mine_name)
missing = sorted((key(mine[n]), n) for n in entries(mine_name, mine) if key(mine[n]) not in board)
report = open("QUENDRAL.TXT", "rb").read().split(b"\r\n")
reported = report[7:]
wanted = [moved_left(mine[n]).ljust(70) for _, n in missing]
if reported != wanted:
    print("reported", len(reported), "wanted", len(wanted), file=sys.stderr)
    for got, want in zip(reported, wanted):
        if got != want:
            print("got ", got, "\nwant", want, file=sys.stderr)
            break
    sys.exit(1)
if report[5] != b" File entries only: lines that start with a file name, without descriptions":
    print("heading", report[5:7], file=sys.stderr)
    sys.exit(1)
EOF
    fail "-e, $mine against $board: the reported lines are not the missing entries"
done

# Without -e the same pair reports every line, descriptions included.
run_args BFDSLIST.TXT BFDSOWN.BBS
expect_status 0 "BFDS in full"
expect_summary 1389 6249 lines "BFDS in full"

echo "all passed"
