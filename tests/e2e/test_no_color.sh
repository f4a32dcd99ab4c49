# A display without colour (NO_COLOR set): the black-and-white scheme, drawn
# with bold and reverse video instead of colours. (TERM=dumb gets plain
# lines instead of the screen: test_line_mode.sh.)
source "$(dirname "$0")/lib.sh"

for setting in NO_COLOR=1; do
  start_program 25 "$setting"
  wait_text 7 28 "Your files filename:"
  wait_cursor 6 49 # the whole first frame
  screen >"$WORK/got"
  form_rows >"$WORK/wanted"
  expect_rows "$WORK/got" "$WORK/wanted" 25
  # W+/N for text and background, N/W for the field being edited and for
  # the other (the unselected colour, never set), and the shadow's
  # attribute 3 in plain video.
  expect_attrs 0 0 80 d/d/b
  expect_attrs 6 0 49 d/d/b
  expect_attrs 6 49 12 d/d/r
  expect_attrs 7 49 12 d/d/r
  expect_attrs 7 0 49 d/d/b
  expect_attrs 4 12 57 d/d/
  expect_attrs 24 0 80 d/d/b
done

# The farewell comes in the same scheme.
enter_valid_names
wait_text 12 23 "║$FAREWELL║" # the whole row of the box
expect_attrs 12 23 33 d/d/b
send_key Enter
status=$(wait_exit)
((status == 0)) || fail "exit status $status"
expect_modes_restored
