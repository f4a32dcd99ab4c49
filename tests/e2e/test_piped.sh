# Keys piped into the program: nothing is drawn, each byte is a key, the end
# of the input answers every further question with Esc and cuts the
# farewell's wait short. A name not found is named on standard error; a
# question that a key answered ends with status 0, one that only the end of
# the input answered with status 1, since nothing was compared. Only a
# complete run writes to standard output: its summary line. With -o -, a
# reader that leaves early ends the run quietly, with status 141 and its
# work files erased.
source "$(dirname "$0")/lib.sh"

expect_run() { # DESCRIPTION [STATUS [STDERR]]
  ((RUN_STATUS == ${2:-0})) || fail "$1: exit status $RUN_STATUS, wanted ${2:-0}"
  [[ ! -s $WORK/stdout ]] || fail "$1: something written to standard output"
  [[ $(cat "$WORK/stderr") == "${3:-}" ]] || fail "$1: standard error: $(cat "$WORK/stderr")"
}

expect_complete_run() { # DESCRIPTION [REPORTED LINES [STDERR]]
  ((RUN_STATUS == 0)) || fail "$1: exit status $RUN_STATUS"
  [[ $(cat "$WORK/stdout") == "$(expected_summary "${2:-14}" "${3:-1856}")" ]] ||
    fail "$1: standard output was '$(cat "$WORK/stdout")'"
  [[ $(cat "$WORK/stderr") == "${4:-}" ]] || fail "$1: standard error: $(cat "$WORK/stderr")"
}

# The summary of a complete run; the shipped pair's by default: 1856 lines
# of MYFILES.TXT, 14 of them reported.
expected_summary() { # REPORTED LINES
  echo "$1 of $2 lines of your list reported in $(cd "$WORK" && pwd -P)/QUENDRAL.TXT"
}

# No work files may be left after giving up at the question.
expect_nothing_created() { # DESCRIPTION
  local files
  files=$(cd "$WORK" && ls | grep -v -e '^ALLFILES.TXT$' -e '^MYFILES.TXT$' -e '^std' || true)
  [[ -z $files ]] || fail "$1: left behind: $files"
}

# answer|keys|status|the names said to be missing, in order
cases=(
  'No|nope\n\nN|0|NOPE .'
  'Esc|nope\n\n\033|0|NOPE .'
  'Down and Enter|nope\r\n\r\n\033[B\r|0|NOPE .'
  'the end of the input|nope\n\n|1|NOPE .'
  'no input at all||1|. .'
  'Yes, then the end of the input|ALLFILES.TXT\nnope\nYnope\nMYFILES.TXT\n|1|NOPE NOPE'
)
for case in "${cases[@]}"; do
  IFS='|' read -r answer keys status names <<<"$case"
  wanted=$(for name in $names; do echo "Unable to access file(s): $name"; done)
  run_piped "$keys"
  expect_run "missing file, then $answer" "$status" "$wanted"
  expect_nothing_created "missing file, then $answer"
done

run_piped 'ALLFILES.TXT\nMYFILES.TXT\n'
expect_complete_run "both names"
((RUN_MS < 3000)) || fail "the farewell waited at the end of the input ($RUN_MS ms)"
grep -q "Listing of files in MYFILES.TXT that are not included in ALLFILES.TXT" \
  "$WORK/QUENDRAL.TXT" || fail "both names: no complete report"

# A name longer than its field's 12 cells stays in its field: the file of
# that whole name is compared, not the one its first 12 bytes name.
rm -f "$WORK/QUENDRAL.TXT"
head -n 3 "$WORK/MYFILES.TXT" >"$WORK/MYFILES.TXT.OLD"
run_piped 'ALLFILES.TXT\nMYFILES.TXT.OLD\n'
expect_complete_run "a long name" 0 3
grep -q "Listing of files in MYFILES.TXT.OLD that are not included in ALLFILES.TXT" \
  "$WORK/QUENDRAL.TXT" || fail "a long name: not the report on MYFILES.TXT.OLD"
(($(wc -l <"$WORK/QUENDRAL.TXT") < 10)) || fail "a long name: more lines than MYFILES.TXT.OLD has"
rm "$WORK/MYFILES.TXT.OLD" "$WORK/QUENDRAL.TXT"

# Typed without Enter, the second name runs on in the first field.
run_piped 'ALLFILES.TXTMYFILES.TXT\n\nN'
expect_run "two names in one field" 0 "Unable to access file(s): ALLFILES.TXTMYFILES.TXT
Unable to access file(s): ."
[[ ! -e $WORK/QUENDRAL.TXT ]] || fail "two names in one field: a report was written"

run_piped 'x\n\nYALLFILES.TXT\rMYFILES.TXT\r\n'
expect_complete_run "a retry after a missing file" 14 1856 "Unable to access file(s): X
Unable to access file(s): ."
((RUN_MS < 3000)) || fail "the farewell waited at the end of the input ($RUN_MS ms)"

# Standard output a terminal but the keys from a file: still nothing drawn,
# only the messages on standard error.
printf 'nope\n\nN' >"$WORK/keys"
STDIN_FILE=$WORK/keys start_program 25
status=$(wait_exit)
((status == 0)) || fail "keys from a file on a terminal: exit status $status"
[[ $(screen | sed 's/ *$//' | grep .) == "Unable to access file(s): NOPE
Unable to access file(s): .
END" ]] || fail "keys from a file on a terminal: something drawn"
expect_modes_restored

# The retry question answered only by the end of the input: status 1, and
# the question on standard error.
rm -f "$WORK/QUENDRAL.TXT"
mkdir "$WORK/QUENDRAL.TXT"
run_piped 'ALLFILES.TXT\nMYFILES.TXT\n'
((RUN_STATUS == 1)) || fail "retry question at the end of the input: exit status $RUN_STATUS"
grep -q 'open error QUENDRAL.TXT.*(21).*Retry? (Y/N)$' "$WORK/stderr" ||
  fail "retry question at the end of the input: stderr: $(cat "$WORK/stderr")"

# -o - and a reader that leaves before the report's end: no message, the
# status of a writer ended by SIGPIPE, the work files erased and the old
# report as it was. The report (every line of a 1.5 MB list) is far more
# than a pipe holds, so each reader leaves while the program still writes.
rmdir "$WORK/QUENDRAL.TXT"
cp "$SOURCE_DIR/tests/data/CPMCD94.TXT" "$WORK/"
: >"$WORK/EMPTY.TXT"
printf 'the old report\r\n' >"$WORK/QUENDRAL.TXT"
# reader|what it passes on
readers=(
  'head -n 1|2'
  'head -c 100000|100000'
  'true|0'
)
for row in "${readers[@]}"; do
  IFS='|' read -r reader passed <<<"$row"
  set +e
  cd "$WORK"
  timeout 90 "$QUENDRAL" -o - EMPTY.TXT CPMCD94.TXT </dev/null 2>stderr | $reader >stdout
  statuses=("${PIPESTATUS[@]}")
  cd - >/dev/null
  set -e
  ((statuses[0] == 141)) || fail "-o - into $reader: exit status ${statuses[0]}"
  [[ ! -s $WORK/stderr ]] || fail "-o - into $reader: standard error: $(cat "$WORK/stderr")"
  (($(wc -c <"$WORK/stdout") == passed)) || fail "-o - into $reader: $(wc -c <"$WORK/stdout") bytes"
  expect_no_work_files "$WORK" "-o - into $reader"
  [[ $(cat "$WORK/QUENDRAL.TXT") == $'the old report\r' && ! -e $WORK/QUENDRAL.TXT.partial ]] ||
    fail "-o - into $reader: the old report changed"
done
