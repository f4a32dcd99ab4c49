# Keys piped into the program: nothing is drawn, each byte is a key, the end
# of the input answers every further question with Esc and cuts the
# farewell's wait short, and the program always ends with status 0.
source "$(dirname "$0")/lib.sh"

expect_run() { # DESCRIPTION
  ((RUN_STATUS == 0)) || fail "$1: exit status $RUN_STATUS"
  [[ ! -s $WORK/stdout ]] || fail "$1: something written to standard output"
  [[ ! -s $WORK/stderr ]] || fail "$1: standard error: $(cat "$WORK/stderr")"
}

# No work files may be left after giving up at the question.
expect_nothing_created() { # DESCRIPTION
  local files
  files=$(cd "$WORK" && ls | grep -v -e '^ALLFILES.TXT$' -e '^MYFILES.TXT$' -e '^std' || true)
  [[ -z $files ]] || fail "$1: left behind: $files"
}

declare -A answers=(
  ["No"]='nope\n\nN'
  ["Esc"]='nope\n\n\033'
  ["Down and Enter"]='nope\r\n\r\n\033[B\r'
  ["the end of the input"]='nope\n\n'
  ["no input at all"]=''
)
for answer in "${!answers[@]}"; do
  run_piped "${answers[$answer]}"
  expect_run "missing file, then $answer"
  expect_nothing_created "missing file, then $answer"
done

run_piped 'ALLFILES.TXT\nMYFILES.TXT\n'
expect_run "both names"
((RUN_MS < 3000)) || fail "the farewell waited at the end of the input ($RUN_MS ms)"
grep -q "Listing of files in MYFILES.TXT that are not included in ALLFILES.TXT" \
  "$WORK/QUENDRAL.TXT" || fail "both names: no complete report"

# A name longer than its field's 12 cells stays in its field: the file of
# that whole name is compared, not the one its first 12 bytes name.
rm -f "$WORK/QUENDRAL.TXT"
head -n 3 "$WORK/MYFILES.TXT" >"$WORK/MYFILES.TXT.OLD"
run_piped 'ALLFILES.TXT\nMYFILES.TXT.OLD\n'
expect_run "a long name"
grep -q "Listing of files in MYFILES.TXT.OLD that are not included in ALLFILES.TXT" \
  "$WORK/QUENDRAL.TXT" || fail "a long name: not the report on MYFILES.TXT.OLD"
(($(wc -l <"$WORK/QUENDRAL.TXT") < 10)) || fail "a long name: more lines than MYFILES.TXT.OLD has"
rm "$WORK/MYFILES.TXT.OLD" "$WORK/QUENDRAL.TXT"

# Typed without Enter, the second name runs on in the first field.
run_piped 'ALLFILES.TXTMYFILES.TXT\n\nN'
expect_run "two names in one field"
[[ ! -e $WORK/QUENDRAL.TXT ]] || fail "two names in one field: a report was written"

run_piped 'x\n\nYALLFILES.TXT\rMYFILES.TXT\r\n'
expect_run "a retry after a missing file"
((RUN_MS < 3000)) || fail "the farewell waited at the end of the input ($RUN_MS ms)"

# Standard output a terminal but the keys from a file: still nothing drawn.
printf 'nope\n\nN' >"$WORK/keys"
STDIN_FILE=$WORK/keys start_program 25
status=$(wait_exit)
((status == 0)) || fail "keys from a file on a terminal: exit status $status"
[[ $(screen | tr -d ' \n') == END ]] || fail "keys from a file on a terminal: something drawn"
expect_modes_restored
