# Editing keys as a real terminal sends them (tmux's own sequences for the
# cursor keys, Home, End, Ins, Del, Backspace, PgDn). Ctrl-C, which ends
# the program, is in test_signals.sh.
source "$(dirname "$0")/lib.sh"

start_program 25
wait_text 6 18 "BBS System's ALLFILE filename:"
field() { text_at "$1" 49 12; }
expect_field() { # ROW TEXT
  local wanted
  wanted=$(printf '%-12s' "$2")
  wait_text "$1" 49 "$wanted"
}

send_text "abcd"
expect_field 6 "ABCD"
send_key Left Left BSpace # Backspace at the third cell takes the second
expect_field 6 "ACD"
wait_cursor 6 50
send_key Home DC # Del at the first cell
expect_field 6 "CD"
send_key End
wait_cursor 6 51
send_key Home IC # insert mode: typing pushes the rest right
send_text "z"
expect_field 6 "ZCD"
send_key Right Right
send_text "e"
expect_field 6 "ZCDE"
send_key Down
wait_cursor 7 49
send_text "q"
expect_field 7 "Q"
send_key Up
wait_cursor 6 49

send_key PgDn # ends the form
wait_text 11 20 " Unable to access file(s) -- Try again? "
expect_text 6 49 "ZCDE        "
send_key Down Enter # No
status=$(wait_exit)
((status == 0)) || fail "exit status $status"
expect_modes_restored
