# A terminal smaller than 80x24 shows a request to enlarge it; as soon as it
# is large enough the screen is drawn whole, and again after every resize:
# in the form, and down to 40x10 and back both in the form and in the
# middle of a long key pass, which then goes on working.
source "$(dirname "$0")/lib.sh"

resize() { # COLS ROWS
  t resize-window -x "$1" -y "$2"
  [[ $(t display -p '#{pane_width}x#{pane_height}') == "$1x$2" ]] || fail "resize to $1x$2"
}

# wait_request COLS ROWS: the request to enlarge the terminal, which wraps
# on a narrow one.
wait_request() {
  local text="Please enlarge the terminal to at least 80x24 (now $1x$2)."
  local deadline=$(($(now_ms) + 5000))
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

# The same in the middle of a long key pass (the same big list on both
# sides, so two long passes). The bar moves on meanwhile, and the pass may
# have come to the user's list; everything else must be as before. Then the
# program, still at work, is ended by SIGTERM: its own orderly end, not a
# crash, and sooner than two passes over ten million records.
perl -e 'printf "F%07d.ZIP\r\n", $_ for 0 .. 9999999' >"$WORK/BIG.TXT"
start_program 25
t set-window-option window-size manual
wait_text 7 28 "Your files filename:"
send_text BIG.TXT
send_key Enter
send_text BIG.TXT
send_key Enter
wait_text 15 26 " Processing BBS file list. " 60000
# The pass's first frame may still be on its way: wait for its last row,
# blank where the form had its shading.
deadline=$(($(now_ms) + 5000))
until [[ -z $(screen | sed -n 25p | tr -d ' ') ]]; do
  (($(now_ms) < deadline)) || fail "the key pass screen is not whole"
  sleep 0.02
done
screen >"$WORK/pass_before"
resize 60 15
resize 40 10
wait_request 40 10
resize 80 25
# The screen comes back over several frames, and a frame at the start of
# the user's pass may come before its first percentage: poll until the rows
# that do not move agree with those from before and the pass's rows are
# whole, then check the rest of that capture.
steady() { sed -n '1,4p;7,14p;19,25p' "$1"; }
row() { sed -n "$(($1 + 1))p" "$WORK/pass_after"; }
PERCENT_ROW='^ {27}[ 0-9]{3}[0-9] Percent Complete +$'
MESSAGE_ROW='║ Processing (BBS|YOUR) file list\. ║'
deadline=$(($(now_ms) + 5000))
until screen >"$WORK/pass_after" && [[ $(steady "$WORK/pass_after") == $(steady "$WORK/pass_before") &&
  $(row 4) =~ $PERCENT_ROW && $(row 15) =~ $MESSAGE_ROW ]]; do
  if (($(now_ms) >= deadline)); then
    expect_rows <(steady "$WORK/pass_after") <(steady "$WORK/pass_before") 19
    fail "percent row: '$(row 4)', message row: '$(row 15)'"
  fi
  sleep 0.02
done
bar=$(row 5)
[[ $bar =~ ^█*░*$ && ${#bar} == 80 ]] || fail "bar row: '$bar'"
[[ $(text_at 15 25 13) == "║ Processing " ]] || fail "the key pass ended before SIGTERM"
kill -s TERM "$(program_pid)"
status=$(wait_exit 20000)
((status == 143)) || fail "SIGTERM after the resizes in the key pass: exit status $status"
expect_modes_restored
expect_prompt_below 25
