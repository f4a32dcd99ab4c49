# Lists that are not what a list should be, given through a pipe: an empty
# file, one of only Ctrl-Z, a program binary, one 50 MB line without a line
# end, NULs and bytes 128-255 everywhere, a million equal lines, Unix line
# ends; a name that is a directory; a big list under a memory limit. Every
# run ends as it should and reports exactly the records the list gives, the
# lists stay as they were, no work file is left, and the long line never has
# to fit in memory.
source "$(dirname "$0")/lib.sh"

[[ -x /usr/bin/time ]] || fail "the end-to-end tests need /usr/bin/time (package time)"

cp "$SOURCE_DIR"/tests/data/{BBS.LST,MY.LST,small_expected.txt} "$WORK"/
cd "$WORK"
: >EMPTY.TXT
printf '\032' >CTRLZ.TXT
cp "$QUENDRAL" QUENDRAL.BIN
head -c 50000000 /dev/zero | tr '\0' A >LONG.TXT
perl -e 'srand(7);
  for (1 .. 1000000) {
    my $r = rand;
    print chr($r < 0.2 ? 0 : $r < 0.7 ? 128 + int(rand 128) : $r < 0.73 ? 13 : $r < 0.76 ? 10
              : 32 + int(rand 95));
  }' >NOISE.TXT
perl -e 'print "SAME.ZIP     12345 01-01-91 the same line\r\n" x 1000000' >MILLION.TXT
printf 'same.arc   1 01-01-91 the same name\r\nOTHER.ZIP  2 01-01-91 not on the board\r\n' >SMALL.TXT
mkdir ADIR
LISTS=(EMPTY.TXT CTRLZ.TXT QUENDRAL.BIN LONG.TXT NOISE.TXT MILLION.TXT SMALL.TXT BBS.LST MY.LST)
sha256sum "${LISTS[@]}" >"$WORK/sums"

# The records a list gives, counted by the byte rules: a byte-order mark
# at its start dropped; CR, LF, a CR LF or LF CR pair end a line; a Ctrl-Z
# ends the list unless 128 bytes follow it, not all Ctrl-Z or NUL, when it
# ends its line (with the padding and a line end after it) instead; NUL is
# dropped; a record per line end, and one for text after the last.
records_of() { # FILE
  python3 - "$1" <<'EOF'
import re, sys
text = open(sys.argv[1], "rb").read()
text = text[3:] if text.startswith(b"\xef\xbb\xbf") else text
line_end = re.compile(rb"\r\0*\n?|\n\0*\r?|\x1a")
after_mark = re.compile(rb"[\x1a\0]*(\r\0*\n?|\n\0*\r?)?")
records, at = 0, 0
while at < len(text):
    end = line_end.search(text, at)
    if not end:
        records += bool(text[at:].strip(b"\0"))
        break
    if end.group() != b"\x1a":
        records += 1
        at = end.end()
        continue
    records += bool(text[at:end.start()].strip(b"\0"))
    after = text[end.end():]
    if len(after) < 128 or not after.strip(b"\x1a\0"):
        break
    at = after_mark.match(text, end.end()).end()
print(records)
EOF
}

# run NAMES DESCRIPTION [STATUS [STDERR]]: a whole run with the names typed;
# it must end with STATUS (0) and say STDERR (nothing), and leave no work
# files.
run() {
  run_piped "$1"
  ((RUN_STATUS == ${3:-0})) || fail "$2: exit status $RUN_STATUS, stderr: $(head -c 300 stderr)"
  [[ $(cat stderr) == "${4:-}" ]] || fail "$2: stderr: $(head -c 300 stderr)"
  expect_no_work_files "$WORK" "$2"
}

# The report must be the heading and then COUNT times LINE.
expect_report_lines() { # MYFILE BBSFILE LINE COUNT DESCRIPTION
  local got wanted
  got=$(undated_report QUENDRAL.TXT | sha256sum)
  wanted=$({
    report_heading "$1" "$2"
    LINE=$3 COUNT=$4 perl -e 'print sprintf("\r\n%-70.70s", $ENV{LINE}) x $ENV{COUNT}'
  } | sha256sum)
  [[ $got == "$wanted" ]] || fail "$5: the report is not what it should be"
}

SAME="SAME.ZIP     12345 01-01-91 the same line"
declare -A exact_lines=([LONG.TXT]="$(rep A 70)" [MILLION.TXT]=$SAME)

# Every list compared with itself reports nothing (the million lines are
# looked up against themselves below); its records as the user's list
# against an empty board are all reported.
for list in EMPTY.TXT CTRLZ.TXT QUENDRAL.BIN LONG.TXT NOISE.TXT MILLION.TXT; do
  if [[ $list != MILLION.TXT ]]; then
    run "$list\n$list\n" "$list against itself"
    expect_report_lines "$list" "$list" "" 0 "$list against itself"
  fi

  run "EMPTY.TXT\n$list\n" "$list against an empty list"
  records=$(records_of "$list")
  if [[ -v exact_lines[$list] ]]; then
    expect_report_lines "$list" EMPTY.TXT "${exact_lines[$list]}" "$records" \
      "$list against an empty list"
  fi
  heading_size=$(report_heading "$list" EMPTY.TXT | wc -c)
  wanted=$((heading_size + 72 * records))
  got=$(wc -c <QUENDRAL.TXT)
  ((got == wanted)) || fail "$list against an empty list: report of $got bytes, wanted $wanted"
done

run "MILLION.TXT\nSMALL.TXT\n" "a board of a million equal lines"
expect_report_lines SMALL.TXT MILLION.TXT "OTHER.ZIP  2 01-01-91 not on the board" 1 \
  "a board of a million equal lines"

# Lists saved with Unix line ends give the reports of their CR LF originals.
mv BBS.LST BBS.CRLF
mv MY.LST MY.CRLF
tr -d '\r' <BBS.CRLF >BBS.LST
tr -d '\r' <MY.CRLF >MY.LST
run "BBS.LST\nMY.LST\n" "lists with Unix line ends"
cmp -s <(undated_report QUENDRAL.TXT) small_expected.txt ||
  fail "lists with Unix line ends: the report differs from small_expected.txt"
mv BBS.CRLF BBS.LST
mv MY.CRLF MY.LST

# A board's list with a Ctrl-Z inside it, a byte-order mark before it and
# Unix lines appended: no line is lost, and the summary says where it read
# on. With MY.LST's lines on the board, the last two appended, none of
# MY.LST's is reported.
{
  printf '\xef\xbb\xbf'
  tr -d '\r' <MY.LST | head -n 3 | sed 's/$/\r/'
  printf 'A description that ends in a Ctrl-Z.\032'
  tr -d '\r' <MY.LST | sed -n '4,$p' | head -n -2 | sed 's/$/\r/'
  tr -d '\r' <MY.LST | tail -n 2
} >WILD.LST
run "WILD.LST\nMY.LST\n" "a list with a Ctrl-Z inside"
[[ $(cat stdout) == "0 of 14 lines of your list reported in $WORK/QUENDRAL.TXT; WILD.LST: read on past a Ctrl-Z at line 4" ]] ||
  fail "a list with a Ctrl-Z inside: summary '$(cat stdout)'"

# The import streams: the 50 MB line costs no more memory than an empty list.
peak_kb() { # NAMES
  printf "$1" >keys
  /usr/bin/time -f %M -o rss "$QUENDRAL" <keys >/dev/null 2>&1 || fail "peak_kb $1: run failed"
  tail -n 1 rss
}
baseline=$(peak_kb 'EMPTY.TXT\nEMPTY.TXT\n')
long=$(peak_kb 'LONG.TXT\nLONG.TXT\n')
((long < baseline + 8192)) ||
  fail "peak memory $long KB for the 50 MB line, $baseline KB for an empty list"

# A directory fails the existence test: the question comes, the end of the
# input gives no answer (status 1, nothing created), Yes gives the form again.
rm -f QUENDRAL.TXT
run "ADIR\nMY.LST\n" "a directory as the board's list" 1 "Unable to access file(s): ADIR"
[[ ! -e QUENDRAL.TXT ]] || fail "a directory as the board's list: a report was made"
run "MY.LST\nADIR\nYBBS.LST\nMY.LST\n" "a directory, then the right names" 0 \
  "Unable to access file(s): ADIR"
cmp -s <(undated_report QUENDRAL.TXT) small_expected.txt ||
  fail "a directory, then the right names: the report differs from small_expected.txt"

# A name the system cannot look up for a reason other than its absence is
# given with that reason.
ln -s LOOP.LST LOOP.LST
rm -f QUENDRAL.TXT
run "LOOP.LST\nMY.LST\n" "a list whose link leads to itself" 1 \
  "Unable to access file(s): LOOP.LST: Too many levels of symbolic links (40)"
rm LOOP.LST

# A list of two million lines with memory enough for the tables but not for
# the index says so; with memory for the index but none for helper threads
# the index is built all the same. (The sanitizers need more address space
# than these limits allow. Some 32 MB of each limit is the mapped libraries
# the archive library brings, a character-set table the largest of them.)
if built_with_sanitizer; then
  echo "SKIP: memory limits under a sanitizer"
else
  perl -e 'printf "F%07d.ZIP\r\n", $_ for 0 .. 1999999' >BIG.TXT
  printf 'BIG.TXT\nMY.LST\n' >keys
  "$QUENDRAL" <keys >/dev/null 2>&1 || fail "the big list without a limit"
  mv QUENDRAL.TXT unlimited.txt

  set +e
  (ulimit -v 62000 && exec "$QUENDRAL" <keys >/dev/null 2>stderr)
  status=$?
  set -e
  ((status == 1)) || fail "index without memory: exit status $status, stderr: $(head -c 300 stderr)"
  grep -q 'out of memory' stderr || fail "index without memory: stderr: $(head -c 300 stderr)"

  set +e
  (ulimit -s 131072 && ulimit -v 152000 && exec "$QUENDRAL" <keys >/dev/null 2>stderr)
  status=$?
  set -e
  ((status == 0)) || fail "index without threads: exit status $status, stderr: $(head -c 300 stderr)"
  cmp -s QUENDRAL.TXT unlimited.txt || fail "index without threads: the report differs"
  expect_no_work_files "$WORK" "index without threads"
fi

sha256sum --quiet -c sums || fail "a list changed"
