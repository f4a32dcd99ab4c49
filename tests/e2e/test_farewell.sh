# The farewell: ended at once by a key, or by itself after three seconds;
# either way it stays on the terminal where it stood, with the prompt on its
# last row (or below it on a taller terminal), the program ends with status 0
# and the terminal's modes are as before.
source "$(dirname "$0")/lib.sh"

start_program 25
wait_text 6 18 "BBS System's ALLFILE filename:"
enter_valid_names
wait_text 12 24 "$FAREWELL"
shown=$(now_ms)
send_key x
status=$(wait_exit 5000)
((status == 0)) || fail "exit status $status"
(($(now_ms) - shown < 2000)) || fail "a key did not end the farewell at once"
expect_modes_restored
expect_final_farewell 25
expect_prompt_below 25

start_program 25
wait_text 6 18 "BBS System's ALLFILE filename:"
enter_valid_names
wait_text 12 24 "$FAREWELL"
shown=$(now_ms)
status=$(wait_exit 8000)
waited=$(($(now_ms) - shown))
((status == 0)) || fail "exit status $status"
((waited >= 2500 && waited < 6000)) || fail "the farewell lasted $waited ms"
expect_modes_restored
expect_final_farewell 25
expect_prompt_below 25

# On a taller terminal the prompt comes on the row below the drawing, and the
# farewell's 25 rows all stay where they stood.
start_program 30
wait_text 6 18 "BBS System's ALLFILE filename:"
enter_valid_names
wait_text 12 24 "$FAREWELL"
send_key x
status=$(wait_exit 5000)
((status == 0)) || fail "30 rows: exit status $status"
expect_final_farewell 25
expect_prompt_below 25

# The folder's lock is let go before the farewell: a run started in the same
# folder while the farewell stands (a script after an interactive run)
# completes, and the first run still ends as usual.
start_program 25
wait_text 6 18 "BBS System's ALLFILE filename:"
enter_valid_names
wait_text 12 24 "$FAREWELL"
[[ ! -s $PANE/status ]] || fail "the first run ended before the second started"
set +e
(cd "$WORK" && timeout 60 "$QUENDRAL" ALLFILES.TXT MYFILES.TXT </dev/null >"$WORK/second.out" 2>"$WORK/second.err")
second=$?
set -e
((second == 0)) || fail "a run during the farewell: status $second, stderr: $(cat "$WORK/second.err")"
grep -q "reported in $WORK/QUENDRAL.TXT" "$WORK/second.out" ||
  fail "a run during the farewell printed: $(cat "$WORK/second.out")"
send_key x
status=$(wait_exit 5000)
((status == 0)) || fail "the first run's status $status after the second"

# The summary line stays below the farewell once the terminal is restored,
# in the scrollback above the prompt: on 80x25 the farewell's top row goes
# up into the history to make room for it.
for rows in 25 30; do
  start_program "$rows"
  wait_text 6 18 "BBS System's ALLFILE filename:"
  enter_valid_names
  wait_text 12 24 "$FAREWELL"
  send_key x
  status=$(wait_exit 5000)
  ((status == 0)) || fail "$rows rows: exit status $status"
  expect_final_farewell 25
  expect_line_after 25 "14 of 1856 lines of your list reported in $WORK/QUENDRAL.TXT"
  expect_prompt_below 25
done
