# Signals from outside while the program waits in the form: SIGTERM, SIGINT
# and SIGHUP end it with status 128 + signal, the form left on the terminal
# above the prompt and the terminal's modes as before. A crash signal
# (SIGSEGV, SIGABRT) also gives the modes back before the program dies.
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
  expect_rows "$WORK/got" "$WORK/wanted" 25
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
