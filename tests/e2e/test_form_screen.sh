# The file-name form on an 80x25 terminal: the whole first screen with its
# colours, and typed letters raised to upper case in the field.
source "$(dirname "$0")/lib.sh"

start_program 25
expect_form_screen 25

send_text "allfiles"
wait_text 6 49 "ALLFILES    "
wait_cursor 6 57 # the frame is whole
expect_attrs 6 49 12 $ENHANCED
