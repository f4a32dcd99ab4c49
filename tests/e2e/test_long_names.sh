# Name fields in tmux: a name longer than its 12 cells scrolls sideways in
# its own field while the second field stays empty and visible in the
# unselected colour; the two fields swap colours when the cursor moves on;
# a name with a folder and one typed in UTF-8 find their files.
source "$(dirname "$0")/lib.sh"

mkdir "$WORK/examples"
cp "$WORK/ALLFILES.TXT" "$WORK/examples/"
cp "$WORK/MYFILES.TXT" "$WORK/CAFé.TXT"

start_program 25
expect_form_screen 25

send_text "examples/allfiles.txt" # 21 bytes: the window follows the cursor
wait_text 6 49 "ALLFILES.TXT"
wait_cursor 6 61 # just after the field, in the box
expect_text 7 49 "            "
expect_attrs 6 49 12 $ENHANCED
expect_attrs 7 49 12 $UNSELECTED

send_key Home
wait_text 6 49 "EXAMPLES/ALL"
wait_cursor 6 49
send_key Right Right Right Right Right Right Right Right Right Right Right Right # to byte 12
wait_text 6 49 "XAMPLES/ALLF"
wait_cursor 6 60
send_key End
wait_text 6 49 "ALLFILES.TXT"
wait_cursor 6 61

send_key Enter # moves on; the first field shows its start again
wait_cursor 7 49
expect_text 6 49 "EXAMPLES/ALL"
expect_attrs 6 49 12 $UNSELECTED
expect_attrs 7 49 12 $ENHANCED

send_text "café.txt"
wait_text 7 49 "CAFé.TXT    "
send_key Enter
wait_text 12 24 "$FAREWELL"
send_key Enter
status=$(wait_exit)
((status == 0)) || fail "exit status $status"
expect_modes_restored
grep -q "Listing of files in CAFé.TXT that are not included in EXAMPLES/ALLFILES.TXT" \
  "$WORK/QUENDRAL.TXT" || fail "the report does not name both files: $(head -c 400 "$WORK/QUENDRAL.TXT")"
