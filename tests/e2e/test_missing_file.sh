# A name that names no file: the Yes/No question in its box, the names not
# found on the top row; Yes gives the form again with empty fields and the
# top row as before; No (or Esc) ends with a cleared screen and status 0,
# nothing printed after it, and the terminal's modes as before. On 80x25
# and on 80x24.
source "$(dirname "$0")/lib.sh"

QUESTION=" Unable to access file(s) -- Try again? "

# The question's box, rows 10 to 15 between columns 19 and 60, with its
# shadow below and to the right; Yes highlighted.
# expect_question_box MISSING: the box, and the top row that names the
# files not found (MISSING), in the top row's colours.
expect_question_box() {
  wait_text 11 20 "$QUESTION"
  wait_text 0 0 "Unable to access file(s): $1$(rep ' ' $((54 - ${#1})))"
  expect_attrs 0 0 80 $STANDARD
  wait_cursor 13 21
  local -A rows=(
    [10]="╔$(rep ═ 40)╗"
    [11]="║$QUESTION║"
    [12]="║ $(rep ─ 38) ║"
    [13]="║ Yes$(rep ' ' 35) ║"
    [14]="║ No $(rep ' ' 35) ║"
    [15]="╚$(rep ═ 40)╝"
  )
  local r
  for r in 10 11 12 13 14 15; do expect_text $r 19 "${rows[$r]}"; done
  expect_attrs 10 19 42 $STANDARD
  for r in 11 12 14 15; do
    expect_attrs $r 19 42 $STANDARD && expect_attrs $r 61 1 $SHADOW
  done
  expect_attrs 13 19 2 $STANDARD && expect_attrs 13 21 38 $ENHANCED
  expect_attrs 13 59 2 $STANDARD && expect_attrs 13 61 1 $SHADOW
  expect_attrs 16 19 1 $STANDARD && expect_attrs 16 20 42 $SHADOW
  expect_text 16 20 "$(rep $SHADE 42)"
  expect_cursor 13 21
}

expect_cleared_final_screen() { # ROWS
  final_screen "$1" >"$WORK/got"
  for ((r = 0; r < $1; r++)); do rep ' ' 80 && echo; done >"$WORK/wanted"
  expect_rows "$WORK/got" "$WORK/wanted" "$(kept_rows "$1")"
  local odd
  odd=$(final_screen -e "$1" | cells_of_capture | awk '$3 != "14/4/"' | head -3)
  [[ -z $odd ]] || fail "cleared screen not in the standard colour: $odd"
}

for rows in 25 24; do
  start_program "$rows"
  wait_text 6 18 "BBS System's ALLFILE filename:"
  send_text "nope"
  send_key Enter
  send_key Enter
  expect_question_box "NOPE  ."
  expect_text 6 49 "NOPE        "

  send_key Enter # Yes: the default
  expect_form_screen "$rows"

  send_text "ALLFILES.TXT" # exists, but the second name does not
  send_key Enter
  send_text "missing"
  send_key Enter
  expect_question_box "MISSING"
  send_text "N"
  LINES_AFTER=0
  status=$(wait_exit)
  ((status == 0)) || fail "exit status $status after No"
  expect_modes_restored
  expect_cleared_final_screen "$rows"
  expect_prompt_below "$rows"

  start_program "$rows"
  wait_text 6 18 "BBS System's ALLFILE filename:"
  send_key Escape # ends the form with both fields empty
  expect_question_box ".  ."
  send_key Escape
  LINES_AFTER=0
  status=$(wait_exit)
  ((status == 0)) || fail "exit status $status after Esc"
  expect_modes_restored
  expect_cleared_final_screen "$rows"
  expect_prompt_below "$rows"
done
