# Faults on the terminal, each in a fresh folder of the user's own files:
# a list that cannot be opened, a read-only report, linked work and report files,
# a folder without write permission, and a disk that fills during the
# import and during the report. Each shows its message on row 0; where a
# retry is offered, Y after the cause is mended completes the run and N
# ends it with status 1. After each the terminal's modes are as before and
# the user's files are unchanged. Permission faults run as an unprivileged
# user when this script runs as root.
source "$(dirname "$0")/lib.sh"

DATA=$SOURCE_DIR/tests/data
UNPRIVILEGED=yes
AS_USER=$(unprivileged_prefix) || UNPRIVILEGED=no
[[ $UNPRIVILEGED == yes ]] || echo "SKIP: permission faults (no unprivileged user to run as)"

# A folder holding the two small lists, a note of the user's and whatever
# the case adds, all the user's own.
fresh_folder() {
  chmod -R u+rwX "$WORK"
  find "$WORK" -mindepth 1 -delete
  cp "$DATA"/BBS.LST "$DATA"/MY.LST "$WORK"/
  echo "a note of the user's" >"$WORK/NOTES.TXT"
}

# Checksums of the user's files: everything but the work files, and but the
# report when the run is to complete (it then writes a new one).
remember_user_files() { # [report]
  give_to_unprivileged "$WORK"
  local files=() file name
  for file in "$WORK"/*; do
    name=$(basename "$file")
    [[ -f $file && ! -L $file && -r $file ]] || continue # (mode 000 and not root: unreadable)
    [[ $name =~ ^TEMP(STRU|1|2)\.(DBF|NTX)$ ]] && continue
    [[ ${1:-} == report && $name == QUENDRAL.TXT ]] && continue
    files+=("$name")
  done
  SUMS=$(cd "$WORK" && sha256sum "${files[@]}")
}

expect_user_files_unchanged() { # DESCRIPTION
  (cd "$WORK" && sha256sum --quiet -c <(echo "$SUMS")) || fail "$1: a file of the user's changed"
}

# Starts the run in the fresh folder under PREFIX and types the two names.
start_run() { # PREFIX BBSFILE MYFILE
  PROGRAM_PREFIX=$1 start_program 25
  wait_text 7 28 "Your files filename:"
  send_text "$2"
  send_key Enter
  send_text "$3"
  send_key Enter
}

# wait_row0 PATTERN: polls until row 0 matches the extended regex PATTERN.
wait_row0() {
  local deadline=$(($(now_ms) + 10000))
  until [[ $(text_at 0 0 80) =~ $1 ]]; do
    (($(now_ms) < deadline)) || fail "row 0 never matched '$1'"
    sleep 0.02
  done
}

expect_complete_run() { # DESCRIPTION
  wait_text 12 24 "$FAREWELL" 20000
  send_key Enter
  local status
  status=$(wait_exit)
  ((status == 0)) || fail "$1: exit status $status after Y"
  cmp -s <(undated_report "$WORK/QUENDRAL.TXT") "$DATA/small_expected.txt" ||
    fail "$1: the report differs from small_expected.txt"
  expect_no_work_files "$WORK" "$1"
}

expect_stopped_run() { # DESCRIPTION PATTERN
  local status
  status=$(wait_exit 20000)
  ((status == 1)) || fail "$1: exit status $status, wanted 1"
  local row0
  row0=$(final_screen 25 | head -n 1)
  [[ $row0 =~ $2 ]] || fail "$1: row 0 at the end: '$row0'"
  # Below the last screen, where the scrollback keeps it: the message in full.
  local message=${row0%% Retry? (Y/N)*}
  message=${message%"${message##*[! ]}"}
  [[ $(line_after 25) == "$message"* ]] ||
    fail "$1: below the last screen: '$(line_after 25)', wanted the message '$message'"
}

# Row 0 gives the message, the reason in words included, as far as it fits
# before the question at column 65.
expect_row0_reason() { # DESCRIPTION MESSAGE
  local row message
  row=$(text_at 0 0 64)
  message=${row#*)  }
  message=${message%"${message##*[! ]}"}
  [[ -n $message && $2 == "$message"* ]] || fail "$1: row 0 says '$message', wanted '$2'"
}

declare -A REASON=([13]="Permission denied" [40]="Too many levels of symbolic links")

# The retry question: each case sets up its fault, names the message it
# must give, the answer, and what the user does before answering Y.
retry_case() { # DESCRIPTION PREFIX FILE ERRNO ANSWER [MEND...]
  local description=$1 prefix=$2 file=$3 errno=$4 answer=$5
  shift 5
  remember_user_files "$([[ $answer == Y ]] && echo report)"
  start_run "$prefix" BBS.LST MY.LST
  local pattern="^[A-Za-z]+\([0-9]+\)  open error $file: .* Retry\? \(Y/N\) *$"
  wait_row0 "$pattern"
  expect_text 0 65 "Retry? (Y/N)"
  expect_row0_reason "$description" "open error $file: ${REASON[$errno]} ($errno)"
  if [[ $answer == Y ]]; then
    "$@"
    send_text Y
    expect_complete_run "$description"
  else
    send_text N
    expect_stopped_run "$description" "$pattern"
  fi
  expect_modes_restored
  expect_user_files_unchanged "$description"
}

EACCES=13
ELOOP=40

if [[ $UNPRIVILEGED == yes ]]; then
  fresh_folder
  chmod 000 "$WORK/MY.LST"
  retry_case "unreadable list, Y" "$AS_USER" MY.LST $EACCES Y chmod 644 "$WORK/MY.LST"

  fresh_folder
  chmod 000 "$WORK/BBS.LST"
  retry_case "unreadable list, N" "$AS_USER" BBS.LST $EACCES N

  fresh_folder
  echo "the user's old report" >"$WORK/QUENDRAL.TXT"
  chmod 444 "$WORK/QUENDRAL.TXT"
  retry_case "read-only QUENDRAL.TXT, N" "$AS_USER" QUENDRAL.TXT $EACCES N

  fresh_folder
  chmod 555 "$WORK"
  retry_case "folder without write permission, Y" "$AS_USER" TEMPSTRU.DBF $EACCES Y chmod 755 "$WORK"

  fresh_folder
  chmod 555 "$WORK"
  retry_case "folder without write permission, N" "$AS_USER" TEMPSTRU.DBF $EACCES N

  # A folder that cannot be opened (to be locked) is named itself.
  fresh_folder
  chmod 333 "$WORK"
  retry_case "folder without read permission, Y" "$AS_USER" "$WORK" $EACCES Y chmod 755 "$WORK"
fi

# A link in place of a work file or of the report is never written through,
# not even to a file of the user's.
fresh_folder
ln -s MY.LST "$WORK/TEMP1.DBF"
retry_case "TEMP1.DBF a link to a list, N" "$AS_USER" TEMP1.DBF $ELOOP N
[[ -L $WORK/TEMP1.DBF ]] || fail "the link TEMP1.DBF is gone"

fresh_folder
ln -s NOTES.TXT "$WORK/TEMP1.DBF"
retry_case "TEMP1.DBF a link, Y" "$AS_USER" TEMP1.DBF $ELOOP Y rm "$WORK/TEMP1.DBF"

fresh_folder
ln -s NOTES.TXT "$WORK/QUENDRAL.TXT"
retry_case "QUENDRAL.TXT a link, Y" "$AS_USER" QUENDRAL.TXT $ELOOP Y rm "$WORK/QUENDRAL.TXT"

fresh_folder
ln -s NOTES.TXT "$WORK/QUENDRAL.TXT"
retry_case "QUENDRAL.TXT a link, N" "$AS_USER" QUENDRAL.TXT $ELOOP N

# Another run in the folder, stood for by this script holding the folder's
# lock: row 0 says so and offers a retry, and nothing is written until the
# lock is let go and Y is pressed; N ends the run with status 1.
IN_USE="^CreateWorkTables\([0-9]+\)  another run is using this folder +Retry\? \(Y/N\) *$"
for answer in Y N; do
  fresh_folder
  remember_user_files "$([[ $answer == Y ]] && echo report)"
  exec {folder_lock}<"$WORK"
  flock -n "$folder_lock" || fail "the test could not lock its folder"
  start_run "" BBS.LST MY.LST
  wait_row0 "$IN_USE"
  expect_text 0 65 "Retry? (Y/N)"
  [[ $(ls "$WORK") == $'BBS.LST\nMY.LST\nNOTES.TXT' ]] ||
    fail "folder in use: files written while waiting: $(ls "$WORK" | tr '\n' ' ')"
  if [[ $answer == Y ]]; then
    flock -u "$folder_lock"
    send_text Y
    expect_complete_run "folder in use, Y"
  else
    send_text N
    expect_stopped_run "folder in use, N" "$IN_USE"
    [[ ! -e $WORK/QUENDRAL.TXT ]] || fail "folder in use, N: a report was written"
  fi
  exec {folder_lock}<&-
  expect_modes_restored
  expect_user_files_unchanged "folder in use, $answer"
done

# A full disk, made by a limit on the size of any file the program writes:
# the write fails, the message says so and the run ends with status 1. A
# board's list of 40000 lines makes a work table of 3.3 MB, written while
# it is imported; a user's list of 10000 lines that the board lacks makes
# a report of 720 kB, larger than anything written before it.

fresh_folder
perl -e 'printf "B%07d.ZIP  1 01-01-91 on the board\r\n", $_ for 1 .. 40000' >"$WORK/BIGBBS.TXT"
remember_user_files
start_run "prlimit --fsize=500000" BIGBBS.TXT MY.LST
expect_stopped_run "full disk during the import" \
  "^CreateWorkTables\([0-9]+\)  write error TEMP1.DBF: File too large \(27\) *$"
expect_modes_restored
expect_user_files_unchanged "full disk during the import"

fresh_folder
perl -e 'printf "U%07d.ZIP  1 01-01-91 only the user has it\r\n", $_ for 1 .. 10000' >"$WORK/BIGMY.TXT"
remember_user_files
start_run "prlimit --fsize=300000" BBS.LST BIGMY.TXT
# The place is the phase that writes the report, not a helper of it.
expect_stopped_run "full disk during the report" \
  "^WriteReport\([0-9]+\)  write error QUENDRAL.TXT: File too large \(27\) *$"
expect_modes_restored
expect_user_files_unchanged "full disk during the report"
# What could be written is not a report: left as it is, it would look like
# one that lists fewer files.
[[ ! -e $WORK/QUENDRAL.TXT && ! -e $WORK/QUENDRAL.TXT.partial ]] ||
  fail "full disk during the report: a cut-short report is left"
