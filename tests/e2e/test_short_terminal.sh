# An 80x24 terminal: the form's rows that fit are drawn exactly as on 80x25,
# the run goes through to the farewell, and the end leaves the farewell's
# 24 rows above the prompt with the terminal's modes as before.
source "$(dirname "$0")/lib.sh"

start_program 24
expect_form_screen 24
enter_valid_names
wait_text 12 24 "$FAREWELL"
send_key Enter
status=$(wait_exit 5000)
((status == 0)) || fail "exit status $status"
expect_modes_restored
expect_final_farewell 24
expect_prompt_below 24
