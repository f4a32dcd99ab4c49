# Signals from outside, and Ctrl-C. Every signal whose default action ends
# the process ends the program with status 128 + signal and the terminal's
# modes as before: at the form (which stays on the terminal above the
# prompt), in the Yes/No box, in a long import, at the retry question,
# and in a scripted run; at the farewell, after the report is in place,
# it ends the program with status 0. A crash signal gives the modes back before the
# program dies of it. A signal the parent left ignored stays ignored, and a
# standard error whose reader has gone is as no standard error.
source "$(dirname "$0")/lib.sh"

ulimit -c 0 # no core files from the crash signals
# A signal in the middle of a pass ends the process from its handler, with
# the pass's helper threads still running: no leak to report.
export TSAN_OPTIONS=${TSAN_OPTIONS:+$TSAN_OPTIONS:}report_thread_leaks=0

signal_status() { echo $((128 + $(kill -l "$1"))); } # NAME

# ends DESCRIPTION STATUS [left]: the program ended with STATUS, the
# terminal's modes as before, the prompt below the screen; with "left",
# the one line between them names the work files left in the folder, each
# with its size.
ends() {
  LINES_AFTER=$(($2 == 0 ? 1 : 0)) # a signal leaves no summary
  [[ ${3:-} == left ]] && LINES_AFTER=1
  local status
  status=$(wait_exit 20000)
  ((status == $2)) || fail "$1: exit status $status, wanted $2"
  expect_modes_restored
  expect_prompt_below 25
  [[ ${3:-} == left ]] || return 0
  local line name
  line=$(line_after 25)
  [[ $line == "quendral: the stopped run left its work files in this folder, "*" in all: "*"; the next run here removes them" ]] ||
    fail "$1: below the screen '$line'"
  for name in "${WORK_FILES[@]}"; do
    if [[ -f $WORK/$name ]]; then
      [[ $line == *" $name ("* ]] || fail "$1: $name is left, but not named: '$line'"
    else
      [[ $line != *" $name ("* ]] || fail "$1: $name is named, but not there: '$line'"
    fi
  done
  # The structure table is complete when the import starts.
  [[ $line == *"TEMPSTRU.DBF ($(stat -c %s "$WORK/TEMPSTRU.DBF") bytes)"* ]] ||
    fail "$1: the size of TEMPSTRU.DBF is not $(stat -c %s "$WORK/TEMPSTRU.DBF") bytes: '$line'"
}

# stop WHAT: a signal's name, or C-c for Ctrl-C typed in the pane.
stop() {
  if [[ $1 == C-c ]]; then send_key C-c; else kill -s "$1" "$(program_pid)"; fi
}

for sig in TERM INT HUP USR1 USR2 ALRM VTALRM PROF XCPU PWR C-c; do
  start_program 25
  expect_form_screen 25
  stop "$sig"
  wanted=$([[ $sig == C-c ]] && echo 130 || signal_status "$sig")
  ends "$sig at the form" "$wanted"
  final_screen 25 >"$WORK/got"
  form_rows >"$WORK/wanted"
  expect_rows "$WORK/got" "$WORK/wanted" "$(kept_rows 25)"
done

# Ctrl-C in the Yes/No box is no answer.
start_program 25
wait_text 7 28 "Your files filename:"
send_text NOPE
send_key Enter Enter
wait_text 11 20 " Unable to access file(s) -- Try again? "
send_key C-c
ends "C-c in the Yes/No box" 130

# The crash signals: the shell sees the program die of the signal. (A
# sanitizer's own SIGSEGV handler would report and end with status 1.)
for sig in SEGV ABRT QUIT TRAP SYS; do
  start_program 25 "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0" \
    "TSAN_OPTIONS=${TSAN_OPTIONS:+$TSAN_OPTIONS:}handle_segv=0"
  wait_text 7 28 "Your files filename:"
  kill -s "$sig" "$(program_pid)"
  status=$(wait_exit)
  ((status == $(signal_status "$sig"))) || fail "SIG$sig: exit status $status"
  expect_modes_restored
done

# A signal the parent set to be ignored (as nohup or trap '' do) stays
# ignored: after it, a key still comes to the field; the next signal still
# ends the program.
PROGRAM_PREFIX="sh -c 'trap \"\" HUP; exec \"\$0\"'" start_program 25
expect_form_screen 25
kill -s HUP "$(program_pid)"
send_text X
wait_text 6 49 "X           "
kill -s TERM "$(program_pid)"
ends "SIGHUP ignored by the parent, then SIGTERM" 143

# The end signals during a long import, when the program is busy and never
# waits: status 128 + signal, the terminal's modes as before, the prompt
# below the screen, and the work files left behind, which the next complete
# run in the same folder replaces and erases.
cp "$SOURCE_DIR"/tests/data/{BBS.LST,MY.LST,small_expected.txt} "$WORK"/
perl -e 'printf "F%07d.ZIP\r\n", $_ for 0 .. 9999999' >"$WORK/BIG.TXT"
for sig in TERM INT HUP USR1 ALRM XCPU C-c; do
  start_program 25
  wait_text 7 28 "Your files filename:"
  send_text BIG.TXT
  send_key Enter
  send_text MY.LST
  send_key Enter
  wait_text 7 20 " Importing into BBS ALLFILE database.  " 20000
  stop "$sig"
  wanted=$([[ $sig == C-c ]] && echo 130 || signal_status "$sig")
  ends "$sig in the import" "$wanted" left
  [[ -s $WORK/TEMP1.DBF ]] || fail "$sig in the import: the run was not stopped in the middle"
done

# During the farewell the new report is in place and the run has
# succeeded: a signal ends the farewell early, as a key does, with status 0.
for sig in TERM HUP C-c; do
  start_program 25
  wait_text 7 28 "Your files filename:"
  send_text BBS.LST
  send_key Enter
  send_text MY.LST
  send_key Enter
  wait_text 12 24 "$FAREWELL" 20000
  stop "$sig"
  ends "$sig at the farewell" 0
  cmp -s <(undated_report "$WORK/QUENDRAL.TXT") "$WORK/small_expected.txt" ||
    fail "$sig at the farewell: the report differs from small_expected.txt"
  expect_no_work_files "$WORK" "$sig at the farewell"
done

# Scripted runs are handled alike. A runner says whether the program ended
# by itself ("exit N") or was killed ("signal N"), which a shell's status
# cannot tell apart.
cat >"$PANE/runner" <<'EOF'
my $pid_file = shift;
my $pid = fork // die "fork: $!";
if (!$pid) { exec @ARGV or die "exec: $!" }
open my $f, '>', $pid_file or die "$pid_file: $!";
print $f "$pid\n";
close $f;
waitpid $pid, 0;
print $? & 127 ? "signal " . ($? & 127) : "exit " . ($? >> 8), "\n";
EOF
poll() { # CONDITION DESCRIPTION
  local deadline=$(($(now_ms) + 20000))
  until eval "$1"; do
    (($(now_ms) < deadline)) || fail "$2"
    sleep 0.02
  done
}
# script_run KEYS_FILE: starts the program reading KEYS_FILE in the
# background; the runner's verdict goes to $PANE/how.
script_run() {
  rm -f "$PANE/script_pid" "$PANE/how" "$WORK/stderr"
  perl "$PANE/runner" "$PANE/script_pid" sh -c 'cd "$1" && exec "$2" <"$3" 2>"$1/stderr"' - \
    "$WORK" "$QUENDRAL" "$1" >"$PANE/how" &
  poll '[[ -s $PANE/script_pid ]]' "a scripted run did not start"
}

# Waiting for an answer, the keys' pipe held open.
mkfifo "$PANE/keys"
exec 3<>"$PANE/keys"
script_run "$PANE/keys"
printf 'NOPE\n\n' >&3
poll '[[ $(grep -c "Unable to access" "$WORK/stderr" 2>/dev/null) == 2 ]]' "no question in a scripted run"
kill -s USR1 "$(cat "$PANE/script_pid")"
wait $!
exec 3>&-
[[ $(cat "$PANE/how") == "exit 138" ]] || fail "SIGUSR1 at a script's question: $(cat "$PANE/how")"

# Busy in the import or the key pass.
printf 'BIG.TXT\nMY.LST\n' >"$PANE/big_keys"
rm -f "$WORK"/TEMP*
script_run "$PANE/big_keys"
poll '[[ -s $WORK/TEMP1.DBF ]]' "a scripted run made no TEMP1.DBF"
kill -s ALRM "$(cat "$PANE/script_pid")"
wait $!
[[ $(cat "$PANE/how") == "exit 142" ]] || fail "SIGALRM in a script's pass: $(cat "$PANE/how")"

run_piped 'BBS.LST\nMY.LST\n'
((RUN_STATUS == 0)) || fail "the run after the stopped ones: exit status $RUN_STATUS"
cmp -s <(undated_report "$WORK/QUENDRAL.TXT") "$WORK/small_expected.txt" ||
  fail "the run after the stopped ones: the report differs from small_expected.txt"
expect_no_work_files "$WORK" "the run after the stopped ones"

# SIGTERM at the retry question, with the work tables open: the same end.
rm "$WORK/QUENDRAL.TXT"
mkdir "$WORK/QUENDRAL.TXT"
start_program 25
wait_text 7 28 "Your files filename:"
send_text BBS.LST
send_key Enter
send_text MY.LST
send_key Enter
wait_text 0 65 "Retry? (Y/N)"
kill -s TERM "$(program_pid)"
ends "SIGTERM at the retry question" 143 left

# Standard error a pipe whose reader has gone: the messages of the missing
# names and of the retry question find no reader, and the run goes on to
# its end.
cat >"$PANE/no-reader" <<'EOF'
pipe my $r, my $w or die "pipe: $!";
close $r;
open STDERR, '>&', $w or die "dup: $!";
close $w;
exec @ARGV or exit 127;
EOF
PROGRAM_PREFIX="perl $PANE/no-reader" start_program 25
wait_text 7 28 "Your files filename:"
send_text NOPE
send_key Enter Enter
wait_text 11 20 " Unable to access file(s) -- Try again? "
send_key Enter # Yes
wait_cursor 6 49
send_text BBS.LST
send_key Enter
send_text MY.LST
send_key Enter
wait_text 0 65 "Retry? (Y/N)"
rmdir "$WORK/QUENDRAL.TXT"
send_text Y
wait_text 12 24 "$FAREWELL" 20000
send_key Enter
ends "standard error with no reader" 0
cmp -s <(undated_report "$WORK/QUENDRAL.TXT") "$WORK/small_expected.txt" ||
  fail "standard error with no reader: the report differs from small_expected.txt"
