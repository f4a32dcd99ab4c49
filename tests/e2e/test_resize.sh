# A terminal smaller than 80x24 shows a request to enlarge it; as soon as it
# is large enough the screen is drawn whole, and again after every resize:
# in the form, and down to 40x10 and back both in the form and in the
# middle of a long import, after which the run goes on working.
source "$(dirname "$0")/lib.sh"

resize() { # COLS ROWS
  t resize-window -x "$1" -y "$2"
  [[ $(t display -p '#{pane_width}x#{pane_height}') == "$1x$2" ]] || fail "resize to $1x$2"
}

# wait_request COLS ROWS [MS]: the request to enlarge the terminal, which
# wraps on a narrow one.
wait_request() {
  local text="Please enlarge the terminal to at least 80x24 (now $1x$2)."
  local deadline=$(($(now_ms) + ${3:-5000}))
  until t capture-pane -p -J | grep -qF "$text"; do
    (($(now_ms) < deadline)) || fail "no request to enlarge the terminal at $1x$2"
    sleep 0.02
  done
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
wait_text 24 0 "$(rep $SHADE 80)" # the row that 80x24 had not: the new frame
wait_cursor 6 49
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

# Down to 40x10 and back: the same form, character for character and
# colour for colour, the typed text kept.
resize 80 25
send_text "xyz"
wait_text 6 49 "XYZ"
wait_cursor 6 52
t capture-pane -p -e -N >"$WORK/form_before"
resize 60 15
resize 40 10
wait_request 40 10
resize 80 25
wait_text 6 49 "XYZ"
wait_cursor 6 52
t capture-pane -p -e -N >"$WORK/form_after"
cmp -s "$WORK/form_before" "$WORK/form_after" || fail "the form after 40x10 differs from before"
send_key BSpace BSpace BSpace

send_key Escape
wait_text 11 20 " Unable to access file(s) -- Try again? "
send_key Escape
status=$(wait_exit)
((status == 0)) || fail "exit status $status"
expect_modes_restored

# The same in the middle of a long import, busy work that draws nothing:
# the request comes with the next screen the program draws, and once the
# terminal is large again the screens are whole and the run goes on to its
# usual end (the same big list on both sides, so two long imports).
perl -e 'printf "F%07d.ZIP\r\n", $_ for 0 .. 9999999' >"$WORK/BIG.TXT"
start_program 25
t set-window-option window-size manual
wait_text 7 28 "Your files filename:"
send_text BIG.TXT
send_key Enter
send_text BIG.TXT
send_key Enter
wait_text 7 20 " Importing into BBS ALLFILE database.  " 60000
resize 60 15
resize 40 10
wait_request 40 10 60000
resize 80 25
wait_text 12 24 "$FAREWELL" 60000
# The farewell may come over more than one frame: poll until it is whole.
deadline=$(($(now_ms) + 5000))
until cmp -s <(screen) <(farewell_rows); do
  (($(now_ms) < deadline)) || expect_rows <(screen) <(farewell_rows) 25
  sleep 0.02
done
status=$(wait_exit 20000)
((status == 0)) || fail "the run resized in its import: exit status $status"
expect_modes_restored
