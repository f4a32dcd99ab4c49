# A locale that is not UTF-8: the screen in plain ASCII, the light shade as
# :, double box lines as + = |, in the usual colours.
source "$(dirname "$0")/lib.sh"

start_program 25 LANG=C
wait_text 7 28 "Your files filename:"
wait_cursor 6 49 # the whole first frame
screen >"$WORK/got"
form_rows | sed 'y/░╔╗╚╝═║/:++++=|/' >"$WORK/wanted"
expect_rows "$WORK/got" "$WORK/wanted" 25
expect_attrs 0 0 80 $STANDARD
expect_attrs 6 49 12 $ENHANCED
LC_ALL=C grep -q $'[\x80-\xff]' "$WORK/got" && fail "bytes beyond ASCII on the screen"

send_text "abc"
wait_text 6 49 "ABC"
send_key Escape
send_key Escape
send_key Escape
status=$(wait_exit)
((status == 0)) || fail "exit status $status"
expect_modes_restored
