# The README's pictures: tools/screen_picture.py reads the same screen as
# tmux does, character for character and cell for cell, and the pictures
# in docs/ are what the tool draws of today's program.
source "$(dirname "$0")/lib.sh"

picture=$SOURCE_DIR/tools/screen_picture.py
[[ -e /usr/share/consolefonts/Unifont-APL8x16.psf.gz ]] ||
  fail "the pictures need the console font of psf-unifont"

# The form with both names typed, the cursor after the second, in tmux and
# in the tool.
start_program 25
wait_text 7 28 "Your files filename:" 20000
send_text "ALLFILES.TXT"
send_key Enter
wait_cursor 7 49
send_text "MYFILES.TXT"
wait_text 7 49 "MYFILES.TXT"
wait_cursor 7 60
screen >"$WORK/tmux.text"
t capture-pane -p -e -N | cells_of_capture >"$WORK/tmux.cells"
"$picture" --dir "$WORK" --step "wait:Your files" --step 'keys:ALLFILES.TXT\r' \
  --step "keys:MYFILES.TXT" --step "wait:MYFILES.TXT" --text "$WORK/tool.text" \
  --cells "$WORK/tool.cells" -- "$QUENDRAL" || fail "the tool failed"
diff "$WORK/tmux.text" "$WORK/tool.text" >"$WORK/diff" ||
  fail "the tool's characters differ from tmux's: $(head -5 "$WORK/diff")"
diff "$WORK/tmux.cells" "$WORK/tool.cells" >"$WORK/diff" ||
  fail "the tool's colours differ from tmux's: $(head -5 "$WORK/diff")"

"$SOURCE_DIR/tools/pictures.sh" "$QUENDRAL" --check ||
  fail "docs/ holds other pictures than today's program draws: cmake --build build --target pictures"
echo "all passed"
