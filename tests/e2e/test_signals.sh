# Signals from outside: SIGTERM, SIGINT and SIGHUP end the program with
# status 128 + signal and the terminal's modes as before, whether it waits in
# the form (which stays on the terminal above the prompt), works through a
# long key pass, or waits at the retry question. A crash signal (SIGSEGV,
# SIGABRT) also gives the modes back before the program dies.
source "$(dirname "$0")/lib.sh"

for sig in TERM INT HUP; do
  start_program 25
  expect_form_screen 25
  kill -s "$sig" "$(program_pid)"
  status=$(wait_exit)
  wanted=$((128 + $(kill -l "$sig")))
  ((status == wanted)) || fail "SIG$sig: exit status $status, wanted $wanted"
  expect_modes_restored
  final_screen 25 >"$WORK/got"
  form_rows >"$WORK/wanted"
  expect_rows "$WORK/got" "$WORK/wanted" "$(kept_rows 25)"
  expect_prompt_below 25
done

for sig in SEGV ABRT; do
  start_program 25
  wait_text 7 28 "Your files filename:"
  kill -s "$sig" "$(program_pid)"
  status=$(wait_exit)
  ((status != 0)) || fail "SIG$sig: exit status 0"
  expect_modes_restored
done

# The end signals during a long key pass, when the program is busy and never
# waits: status 128 + signal, the terminal's modes as before, the prompt
# below the screen, and the work files left behind, which the next complete
# run in the same folder replaces and erases.
cp "$SOURCE_DIR"/tests/data/{BBS.LST,MY.LST,small_expected.txt} "$WORK"/
perl -e 'printf "F%07d.ZIP\r\n", $_ for 0 .. 1999999' >"$WORK/BIG.TXT"
for sig in TERM INT HUP; do
  start_program 25
  wait_text 7 28 "Your files filename:"
  send_text BIG.TXT
  send_key Enter
  send_text MY.LST
  send_key Enter
  wait_text 15 26 " Processing BBS file list. " 20000
  kill -s "$sig" "$(program_pid)"
  status=$(wait_exit 20000)
  wanted=$((128 + $(kill -l "$sig")))
  ((status == wanted)) || fail "SIG$sig in the key pass: exit status $status, wanted $wanted"
  expect_modes_restored
  expect_prompt_below 25
  [[ -s $WORK/TEMP1.DBF ]] || fail "SIG$sig in the key pass: the run was not stopped in the middle"
done
run_piped 'BBS.LST\nMY.LST\n'
((RUN_STATUS == 0)) || fail "the run after the stopped ones: exit status $RUN_STATUS"
cmp -s <(undated_report "$WORK/QUENDRAL.TXT") "$WORK/small_expected.txt" ||
  fail "the run after the stopped ones: the report differs from small_expected.txt"
expect_no_work_files "$WORK" "the run after the stopped ones"

# SIGTERM at the retry question, with the work tables open: the same end.
rm "$WORK/QUENDRAL.TXT"
mkdir "$WORK/QUENDRAL.TXT"
start_program 25
wait_text 7 28 "Your files filename:"
send_text BBS.LST
send_key Enter
send_text MY.LST
send_key Enter
wait_text 0 65 "Retry? (Y/N)"
kill -s TERM "$(program_pid)"
status=$(wait_exit)
((status == 143)) || fail "SIGTERM at the retry question: exit status $status, wanted 143"
expect_modes_restored
expect_prompt_below 25
