# Lists from wherever they come: a FIFO, <(...), standard input and
# archives of several kinds each give the report of the plain file, under a
# heading that names the list as given; an archive that holds no one list
# stops the run with a message and status 1, before anything is written,
# and so do a terminal and a descriptor the caller did not open; a stream
# under two names is read once.
# And -o: the report into another folder, onto standard output, and refused
# when it would replace a list or a work file. The archives are made here,
# with Debian's zip, gzip and xz, and the LZH one by make_lzh.py.
source "$(dirname "$0")/lib.sh"

for tool in zip gzip xz python3; do
  command -v "$tool" >/dev/null || fail "these tests need $tool"
done
cd "$WORK"

# The report without its heading, and the name of your list in the heading.
body() { tail -n +6 "$1"; }
heading_names() { sed -n 5p "$1" | tr -d '\r'; }
summary() { # REPORT
  echo "14 of 1856 lines of your list reported in $1"
}

"$QUENDRAL" ALLFILES.TXT MYFILES.TXT </dev/null >/dev/null 2>&1 || fail "the plain lists"
body QUENDRAL.TXT >plain.body
[[ $(wc -l <plain.body) == 14 ]] || fail "the plain lists: $(wc -l <plain.body) lines reported"
rm QUENDRAL.TXT
sha256sum ALLFILES.TXT MYFILES.TXT >sums

printf 'README  about the board\r\n' >README.TXT
printf 'ALLFILES  all the files\r\n' >FILE_ID.DIZ
zip -q ONE.ZIP MYFILES.TXT
zip -q MYFILES.ZIP README.TXT MYFILES.TXT FILE_ID.DIZ
zip -q both.zip ALLFILES.TXT MYFILES.TXT
cp both.zip TWO.ZIP
python3 "$SOURCE_DIR/tests/e2e/make_lzh.py" MYFILES.LZH README.TXT MYFILES.TXT
gzip -c MYFILES.TXT >MYFILES.TXT.GZ
xz -c MYFILES.TXT >MY.XZ
head -c 2000 ONE.ZIP >CUT.ZIP
zip -q -P secret LOCKED.ZIP MYFILES.TXT
# A gzip file that inflates, but not to the bytes its CRC-32 was made of.
python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[-8] ^= 0x55
open(sys.argv[2], "wb").write(d)' MYFILES.TXT.GZ CHANGED.GZ
python3 -c 'import zipfile; zipfile.ZipFile("EMPTY.ZIP", "w").close()'
# A dot in the archive's base name: MY.2024.ZIP holds MY.2024.TXT.
cp MYFILES.TXT MY.2024.TXT
zip -q MY.2024.ZIP README.TXT MY.2024.TXT
rm MY.2024.TXT
# Exactly twelve text members: all of them named, none counted.
python3 -c 'import zipfile
z = zipfile.ZipFile("TWELVE.ZIP", "w")
for i in range(1, 13): z.writestr("M%02d.TXT" % i, "M%02d.ZIP\r\n" % i)
z.close()'
# A board's list whose first lines set colours, beside a picture: the
# list is the only text member all the same.
python3 -c 'import zipfile
z = zipfile.ZipFile("COLOUR.ZIP", "w")
z.writestr("BOARD.LST", b"\x1b[1;33mThe board\x1b[0m\r\n" + open("ALLFILES.TXT", "rb").read())
z.writestr("LOGO.BIN", bytes(range(256)))
z.close()'
# Two gzip members, the second's CRC-32 wrong.
python3 -c 'import gzip
second = bytearray(gzip.compress(b"MORE.ZIP\r\n")); second[-8] ^= 0x55
open("TWOCRC.GZ", "wb").write(gzip.compress(open("MYFILES.TXT", "rb").read()) + second)'
mkfifo MY.FIFO

# Runs the program with its standard input from "$IN" (a file, or "cat
# FILE |" when IN_PIPE is set) and the words given; keeps the status (124
# for a run that hangs).
run() { # WORD...
  set +e
  if [[ -n ${IN_PIPE:-} ]]; then
    cat "$IN_PIPE" | timeout 20 "$QUENDRAL" "$@" >stdout 2>stderr
  else
    timeout 20 "$QUENDRAL" "$@" <"${IN:-/dev/null}" >stdout 2>stderr
  fi
  RUN_STATUS=$?
  set -e
}

expect_same_report() { # DESCRIPTION HEADING-NAME
  ((RUN_STATUS == 0)) || fail "$1: exit status $RUN_STATUS, stderr: $(cat stderr)"
  [[ ! -s stderr ]] || fail "$1: standard error: $(cat stderr)"
  [[ $(cat stdout) == "$(summary "$(pwd -P)/QUENDRAL.TXT")" ]] || fail "$1: stdout: $(cat stdout)"
  cmp -s <(body QUENDRAL.TXT) plain.body || fail "$1: the report differs from the plain file's"
  local names
  names=$(heading_names QUENDRAL.TXT)
  [[ $names == " Listing of files in $2 that are not included in ALLFILES.TXT" ]] ||
    fail "$1: heading '$names'"
  expect_no_work_files . "$1"
  rm QUENDRAL.TXT
}

# description|your list as given|the name the heading shows
sources=(
  'a ZIP with one member|ONE.ZIP|ONE.ZIP'
  'a ZIP with the member named like it among others|MYFILES.ZIP|MYFILES.ZIP'
  'ARCHIVE.ZIP:MEMBER, the letter case aside|BOTH.ZIP:myfiles.txt|BOTH.ZIP:MYFILES.TXT'
  'an LZH archive|MYFILES.LZH|MYFILES.LZH'
  'a gzip file|MYFILES.TXT.GZ|MYFILES.TXT.GZ'
  'an xz file|MY.XZ|MY.XZ'
  'a ZIP with a dot in its base name|MY.2024.ZIP|MY.2024.ZIP'
)
for row in "${sources[@]}"; do
  IFS='|' read -r what given shown <<<"$row"
  run ALLFILES.TXT "$given"
  expect_same_report "$what" "$shown"
done

cat MYFILES.TXT >MY.FIFO &
run ALLFILES.TXT MY.FIFO
wait
expect_same_report "a FIFO" "MY.FIFO"

# A FIFO whose writer waits: until the list has come the screen names it
# under the banner (a terminal without cursor addressing: one line), and
# then the run goes on. The writer opens the FIFO only once the screen says
# so.
mkfifo SLOW.FIFO
wait_line() { # TEXT: polls until a line of the pane holds TEXT
  local deadline=$(($(now_ms) + 20000))
  until screen | grep -qF "$1"; do
    (($(now_ms) < deadline)) || fail "no line with '$1': $(screen)"
    sleep 0.02
  done
}
for term in screen dumb; do
  start_program 25 TERM=$term
  # Each name once its prompt is there: keys typed before the program has
  # the terminal are the terminal's.
  if [[ $term == dumb ]]; then
    wait_line "BBS System's ALLFILE filename:"
  else
    wait_text 7 28 "Your files filename:" 20000
  fi
  send_text "SLOW.FIFO"
  send_key Enter
  if [[ $term == dumb ]]; then
    wait_line "Your files filename:"
  else
    wait_cursor 7 49
  fi
  send_text "MYFILES.TXT"
  send_key Enter
  if [[ $term == dumb ]]; then
    shows_reading() { screen | grep -qx "Reading SLOW.FIFO"; }
  else
    shows_reading() { [[ $(text_at 7 0 80) == *"║ Reading SLOW.FIFO "* && $(text_at 2 0 80) == *"$BANNER"* ]]; }
  fi
  deadline=$(($(now_ms) + 20000))
  until shows_reading; do
    (($(now_ms) < deadline)) || fail "a slow FIFO, TERM=$term: no 'Reading SLOW.FIFO': $(screen)"
    sleep 0.02
  done
  [[ ! -e TEMPSTRU.DBF ]] || fail "a slow FIFO, TERM=$term: work files made before the list came"
  cat ALLFILES.TXT >SLOW.FIFO
  status=$(wait_exit 60000)
  ((status == 0)) || fail "a slow FIFO, TERM=$term: status $status"
  [[ $(heading_names QUENDRAL.TXT) == " Listing of files in MYFILES.TXT that are not included in SLOW.FIFO" ]] ||
    fail "a slow FIFO, TERM=$term: heading '$(heading_names QUENDRAL.TXT)'"
  cmp -s <(body QUENDRAL.TXT) plain.body || fail "a slow FIFO, TERM=$term: the report differs"
  rm QUENDRAL.TXT
done

set +e
"$QUENDRAL" ALLFILES.TXT <(cat MYFILES.TXT) </dev/null >stdout 2>stderr
RUN_STATUS=$?
set -e
fd_name=$(heading_names QUENDRAL.TXT | sed -n 's#.* in \(/DEV/FD/[0-9]*\.\) that .*#\1#p')
[[ -n $fd_name ]] || fail "<(...): heading '$(heading_names QUENDRAL.TXT)'"
expect_same_report "<(...)" "$fd_name"

IN_PIPE=MYFILES.TXT run ALLFILES.TXT -
expect_same_report "- for standard input" "-"

# A list that is the terminal holds keys, not a list: refused with a
# message, not read behind a blank screen. ARGS|the name the message gives
for row in 'ALLFILES.TXT - MYFILES.TXT|/dev/stdin' 'ALLFILES.TXT /dev/stdin|/dev/stdin' \
  'ALLFILES.TXT /dev/tty|/dev/tty'; do
  IFS='|' read -r args named <<<"$row"
  PROGRAM_ARGS=$args start_program 25
  [[ $(wait_exit) == 1 ]] || fail "the terminal as a list ($args): status $(cat "$PANE/status")"
  screen | grep -qF "no list found in $named: it is a terminal" ||
    fail "the terminal as a list ($args): the screen says $(screen)"
  [[ ! -e QUENDRAL.TXT ]] || fail "the terminal as a list ($args): a report was written"
  expect_no_work_files . "the terminal as a list ($args)"
done

# Both lists from inside archives, the board's with colour codes in its
# text: each read from inside.
run COLOUR.ZIP ONE.ZIP
((RUN_STATUS == 0)) || fail "both lists archives: exit status $RUN_STATUS: $(cat stderr)"
cmp -s <(body QUENDRAL.TXT) plain.body || fail "both lists archives: the report differs"
rm QUENDRAL.TXT

# A descriptor the caller opened is read as the list.
run ALLFILES.TXT /dev/fd/3 3<MYFILES.TXT
expect_same_report "/dev/fd/3 opened by the caller" "/DEV/FD/3."

# One stream under two names is read once, not waited on for a second
# writer: a FIFO by two paths, standard input as - and /dev/stdin.
mkfifo ALL.FIFO
cat ALLFILES.TXT >ALL.FIFO &
set +e
timeout 20 "$QUENDRAL" ALL.FIFO ./ALL.FIFO MYFILES.TXT </dev/null >stdout 2>stderr
RUN_STATUS=$?
set -e
wait
((RUN_STATUS == 0)) || fail "one FIFO under two names: exit status $RUN_STATUS: $(cat stderr)"
cmp -s <(body QUENDRAL.TXT) plain.body || fail "one FIFO under two names: the report differs"
rm QUENDRAL.TXT ALL.FIFO
set +e
timeout 20 "$QUENDRAL" - /dev/stdin MYFILES.TXT <ALLFILES.TXT >stdout 2>stderr
RUN_STATUS=$?
set -e
((RUN_STATUS == 0)) || fail "- and /dev/stdin: exit status $RUN_STATUS: $(cat stderr)"
cmp -s <(body QUENDRAL.TXT) plain.body || fail "- and /dev/stdin: the report differs"
rm QUENDRAL.TXT

# The form takes ARCHIVE:MEMBER too; the board's list from inside it.
printf 'both.zip:allfiles.txt\nMYFILES.TXT\n' >keys
IN=keys run
((RUN_STATUS == 0)) || fail "ARCHIVE:MEMBER in the form: exit status $RUN_STATUS: $(cat stderr)"
cmp -s <(body QUENDRAL.TXT) plain.body || fail "ARCHIVE:MEMBER in the form: the report differs"
[[ $(heading_names QUENDRAL.TXT) == *" not included in BOTH.ZIP:ALLFILES.TXT" ]] ||
  fail "ARCHIVE:MEMBER in the form: heading '$(heading_names QUENDRAL.TXT)'"
rm QUENDRAL.TXT

# An archive without one list to read, or a damaged one: the message and
# status 1, no report and no work file.
expect_stopped() { # DESCRIPTION STDERR [STATUS]
  ((RUN_STATUS == ${3:-1})) || fail "$1: exit status $RUN_STATUS, wanted ${3:-1}"
  [[ $(cat stderr) == *"$2"* ]] || fail "$1: standard error: $(cat stderr)"
  [[ ! -e QUENDRAL.TXT && ! -s stdout ]] || fail "$1: a report was written"
  expect_no_work_files . "$1"
}

# description|your list as given|what standard error says
failures=(
  'several text members and no name|TWO.ZIP|no list found in TWO.ZIP: several text members (ALLFILES.TXT, MYFILES.TXT); name one as TWO.ZIP:MEMBER'
  'a member that does not exist|TWO.ZIP:NOSUCH.TXT|no list found in TWO.ZIP:NOSUCH.TXT: no member NOSUCH.TXT (members: ALLFILES.TXT, MYFILES.TXT)'
  'a truncated ZIP|CUT.ZIP|damaged archive CUT.ZIP: cut short'
  'a gzip file with a wrong CRC|CHANGED.GZ|damaged archive CHANGED.GZ: incorrect data check'
  'a ZIP locked with a passphrase|LOCKED.ZIP|unreadable member in LOCKED.ZIP: MYFILES.TXT uses encryption ('
  'an empty archive|EMPTY.ZIP|no list found in EMPTY.ZIP: the archive is empty'
  'twelve text members|TWELVE.ZIP|no list found in TWELVE.ZIP: several text members (M01.TXT, M02.TXT, M03.TXT, M04.TXT, M05.TXT, M06.TXT, M07.TXT, M08.TXT, M09.TXT, M10.TXT, M11.TXT, M12.TXT); name one as TWELVE.ZIP:MEMBER'
  'a second gzip member with a wrong CRC|TWOCRC.GZ|damaged archive TWOCRC.GZ: incorrect data check'
  # Descriptors the caller did not open: the program's own would be read.
  'descriptor 3, not opened by the caller|/dev/fd/3|open error /dev/fd/3: Bad file descriptor (9)'
  'descriptor 4, not opened by the caller|/proc/self/fd/4|open error /proc/self/fd/4: Bad file descriptor (9)'
)
for row in "${failures[@]}"; do
  IFS='|' read -r what given said <<<"$row"
  run ALLFILES.TXT "$given" 3<&- 4<&-
  expect_stopped "$what" "$said"
done

# With - as a list no key is read: a question is answered No, status 1.
IN_PIPE=MYFILES.TXT run NOSUCH.TXT -
expect_stopped "- with a missing board list" "Unable to access file(s): NOSUCH.TXT"
# The same-file refusal holds for standard input.
"$QUENDRAL" ALLFILES.TXT MYFILES.TXT </dev/null >/dev/null 2>&1
cp QUENDRAL.TXT report.before
IN=QUENDRAL.TXT run ALLFILES.TXT -
((RUN_STATUS == 1)) || fail "- as the report: exit status $RUN_STATUS"
[[ $(cat stderr) == *"/dev/stdin is the same file as the report QUENDRAL.TXT"* ]] ||
  fail "- as the report: standard error: $(cat stderr)"
cmp -s QUENDRAL.TXT report.before || fail "- as the report: the report changed"
rm QUENDRAL.TXT report.before

# -o into another folder: the report there, nothing here.
mkdir out
run -o out/NEW.TXT ALLFILES.TXT MYFILES.TXT
((RUN_STATUS == 0)) || fail "-o out/NEW.TXT: exit status $RUN_STATUS: $(cat stderr)"
[[ $(cat stdout) == "$(summary "$(pwd -P)/out/NEW.TXT")" ]] ||
  fail "-o out/NEW.TXT: stdout: $(cat stdout)"
cmp -s <(body out/NEW.TXT) plain.body || fail "-o out/NEW.TXT: the report differs"
[[ $(ls -A out) == NEW.TXT && ! -e QUENDRAL.TXT ]] ||
  fail "-o out/NEW.TXT: files: $(ls -A out) $(ls -d QUENDRAL.TXT 2>/dev/null)"
expect_no_work_files . "-o out/NEW.TXT"

# -o's name is used exactly as given: a leading blank and a backslash stay.
run -o ' NEW\1.TXT' ALLFILES.TXT MYFILES.TXT
((RUN_STATUS == 0)) || fail "-o ' NEW\1.TXT': exit status $RUN_STATUS: $(cat stderr)"
cmp -s <(body ' NEW\1.TXT') plain.body || fail "-o ' NEW\1.TXT': no such report"
rm ' NEW\1.TXT'

# -o -: the report on standard output, the summary on standard error.
IN_PIPE=MYFILES.TXT run -o - ALLFILES.TXT -
((RUN_STATUS == 0)) || fail "-o -: exit status $RUN_STATUS: $(cat stderr)"
cmp -s <(body stdout) plain.body || fail "-o -: standard output is not the report"
[[ $(cat stderr) == "14 of 1856 lines of your list reported on standard output" ]] ||
  fail "-o -: standard error: $(cat stderr)"
[[ ! -e QUENDRAL.TXT ]] || fail "-o -: QUENDRAL.TXT written"

# -o naming a list, a work file, a folder or a file in no folder: refused,
# nothing written. What the name alone tells is a usage error (2), said
# before the run starts; a list found to be the report ends the run (1).
# target|status|what standard error says
refusals=(
  'MYFILES.TXT|1|MYFILES.TXT is the same file as the report MYFILES.TXT'
  './ALLFILES.TXT|1|ALLFILES.TXT is the same file as the report ./ALLFILES.TXT'
  'TEMP1.DBF|2|quendral: the report TEMP1.DBF would replace the work file TEMP1.DBF (usage: '
  './QUENDRAL.TXT.partial|2|the report ./QUENDRAL.TXT.partial would be removed by the next run as an unfinished QUENDRAL.TXT'
  # In another folder, a run there would erase them all the same.
  'out/TEMP1.DBF|2|the report out/TEMP1.DBF would replace the work file TEMP1.DBF'
  '../other/TEMP2.NTX|2|the report ../other/TEMP2.NTX would replace the work file TEMP2.NTX'
  'out/QUENDRAL.TXT.partial|2|the report out/QUENDRAL.TXT.partial would be removed by the next run as an unfinished QUENDRAL.TXT'
  'out|2|quendral: the report out is a folder (usage: '
  'out/|2|the report out/ is a folder'
  'nowhere/NEW.TXT|2|the report nowhere/NEW.TXT would be in nowhere/, which does not exist'
  'MYFILES.TXT/NEW.TXT|2|the report MYFILES.TXT/NEW.TXT would be in MYFILES.TXT/, which is not a folder'
)
for row in "${refusals[@]}"; do
  IFS='|' read -r target status said <<<"$row"
  run -o "$target" ALLFILES.TXT MYFILES.TXT
  expect_stopped "-o $target" "$said" "$status"
done
# The user's own file under the report's partial name is kept: it is no
# leftover of a run's, and the report is refused that name.
printf 'a draft of the user' >NOTES.TXT.partial
run -o NOTES.TXT ALLFILES.TXT MYFILES.TXT
((RUN_STATUS == 1)) || fail "-o NOTES.TXT beside NOTES.TXT.partial: exit status $RUN_STATUS"
[[ $(head -n -1 stderr) == *"open error NOTES.TXT.partial: File exists (17)  Retry? (Y/N)" &&
  $(tail -1 stderr) == "quendral: the stopped run left its work files in this folder, "* ]] ||
  fail "-o NOTES.TXT beside NOTES.TXT.partial: standard error: $(cat stderr)"
[[ $(cat NOTES.TXT.partial) == 'a draft of the user' && ! -e NOTES.TXT ]] ||
  fail "-o NOTES.TXT beside NOTES.TXT.partial: the user's file changed or a report was written"
rm NOTES.TXT.partial TEMPSTRU.DBF TEMP[12].DBF TEMP[12].NTX # a stopped run's work files
sha256sum --quiet -c sums || fail "a list changed"
