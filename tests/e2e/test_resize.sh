# A terminal smaller than 80x24 shows a request to enlarge it; as soon as it
# is large enough the screen is drawn whole, and again after every resize.
source "$(dirname "$0")/lib.sh"

resize() { # COLS ROWS
  t resize-window -x "$1" -y "$2"
  [[ $(t display -p '#{pane_width}x#{pane_height}') == "$1x$2" ]] || fail "resize to $1x$2"
}

start_program 20
t set-window-option window-size manual
wait_text 0 0 "Please enlarge the terminal to at least 80x24 (now 80x20)."

resize 80 25
expect_form_screen 25

send_text "abc" # typed while large enough: kept through the resizes
wait_text 6 49 "ABC"
resize 79 25
wait_text 0 0 "Please enlarge the terminal to at least 80x24 (now 79x25)."
resize 80 24
wait_text 6 49 "ABC"
send_key BSpace BSpace BSpace
expect_form_screen 24

resize 100 30
wait_text 6 18 "BBS System's ALLFILE filename:"
form_rows >"$WORK/wanted"
screen >"$WORK/wide"
beyond=""
while IFS= read -r line; do
  echo "${line:0:80}"
  beyond+=${line:80}
done <"$WORK/wide" >"$WORK/got"
expect_rows "$WORK/got" "$WORK/wanted" 25
[[ -z ${beyond// /} ]] || fail "something drawn right of column 80"
[[ -z $(tail -n 5 "$WORK/got" | tr -d ' \n') ]] || fail "something drawn below row 25"

send_key Escape
wait_text 11 20 " Unable to access file(s) -- Try again? "
send_key Escape
status=$(wait_exit)
((status == 0)) || fail "exit status $status"
expect_modes_restored
