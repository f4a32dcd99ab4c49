# Shared helpers for the end-to-end tests. A test script is run as
#   bash test_x.sh <path-to-quendral> <source-dir>
# and sources this file, which gives it a private copy of examples/ to run
# in, its own tmux server, and cleans both up when the script ends.
#
# In tmux the program runs under a shell that records the terminal's modes
# before and after it and its exit status, then writes END where the
# cursor was left (where a prompt would come) and keeps the pane open:
#   $PANE/before  $PANE/after  $PANE/status  (and its process id in $PANE/pid)
# $PANE lies outside $WORK, so that a test may take away the program's
# right to write in its folder.

set -euo pipefail

for tool in tmux perl; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: the end-to-end tests need $tool" >&2
    exit 1
  }
done

QUENDRAL=$(realpath "$1")
SOURCE_DIR=$(realpath "$2")
export LC_ALL=C.UTF-8 # this script's own string handling, and tmux's
unset TMUX

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quendral-e2e.XXXXXX")
PANE=$(mktemp -d "${TMPDIR:-/tmp}/quendral-e2e-pane.XXXXXX")
# Only the shipped lists: a report from an earlier run there must not count.
cp "$SOURCE_DIR"/examples/ALLFILES.TXT "$SOURCE_DIR"/examples/MYFILES.TXT "$WORK"/
# Root runs a copy of the program from a folder of its own that every user
# may enter: a case that runs it as another user (unprivileged_prefix)
# cannot reach a build folder inside one that only root may enter, such as
# /root or a clone made in a mktemp -d.
PROGRAM_COPY=
if ((EUID == 0)); then
  PROGRAM_COPY=$(mktemp -d /tmp/quendral-e2e-program.XXXXXX)
  chmod 755 "$PROGRAM_COPY"
  cp "$QUENDRAL" "$PROGRAM_COPY/quendral"
  QUENDRAL=$PROGRAM_COPY/quendral
fi
# Every server this script starts has a socket of its own (start_program
# counts them): kill-server returns before the server it ends has gone, and a
# server started at once on the same socket may find the old one still
# listening, take the new session to it, and die with it.
SOCKET_STEM="quendral-$(basename "$0" .sh)-$$"
SERVERS=0
SOCKET="$SOCKET_STEM-$SERVERS"

cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET_STEM"-*
  chmod -R u+rwX "$WORK" 2>/dev/null || true
  rm -rf "$WORK" "$PANE" ${PROGRAM_COPY:+"$PROGRAM_COPY"}
}
trap cleanup EXIT

t() { tmux -L "$SOCKET" "$@"; }

fail() {
  echo "FAIL: $*" >&2
  if t has-session 2>/dev/null; then
    echo "--- screen ---" >&2
    t capture-pane -p >&2 || true
  fi
  exit 1
}

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# start_program ROWS [VAR=value ...]
# Starts a fresh tmux server with one 80-column pane of ROWS rows running
# the program in $WORK, with the given environment on top of a UTF-8 locale.
# With STDIN_FILE set the program reads that file instead of the terminal;
# with PROGRAM_PREFIX set (plain words) the program runs under that command,
# such as a switch to another user or a resource limit; PROGRAM_ARGS (plain
# words) are its arguments.
start_program() {
  local rows=$1
  shift
  t kill-server 2>/dev/null || true
  SERVERS=$((SERVERS + 1))
  SOCKET="$SOCKET_STEM-$SERVERS"
  rm -f "$PANE/before" "$PANE/after" "$PANE/status" "$PANE/pid"
  LINES_AFTER=1
  local env_args="LANG=C.UTF-8"
  local arg
  for arg in "$@"; do env_args+=" $(printf '%q' "$arg")"; done
  local pane
  pane=$(printf '%q' "$PANE")
  local program="echo \$\$ >$pane/pid; exec env -u LC_ALL -u LC_CTYPE -u NO_COLOR $env_args \
${PROGRAM_PREFIX:+$PROGRAM_PREFIX }$(printf '%q' "$QUENDRAL")${PROGRAM_ARGS:+ $PROGRAM_ARGS}${STDIN_FILE:+ <$(printf '%q' "$STDIN_FILE")}"
  # The holding shell catches SIGINT (its children still get the default),
  # so that Ctrl-C typed in the pane ends the program but not the shell.
  local script="trap : INT; cd $(printf '%q' "$WORK") && stty -g >$pane/before; sh -c $(printf '%q' "$program"); \
echo \$? >$pane/status; stty -g >$pane/after; printf END; exec sleep 600"
  t -f /dev/null new-session -d -x 80 -y "$rows" "sh -c $(printf '%q' "$script")"
  t set-option -g status off
  local size
  size=$(t display -p '#{pane_width}x#{pane_height}')
  [[ $size == "80x$rows" ]] || fail "pane is $size, wanted 80x$rows"
}

send_text() { t send-keys -l "$1"; }
send_key() { t send-keys "$@"; }

# The pane as text, one line per row.
screen() { t capture-pane -p -N; }

# TEXT at ROW, COL of the pane now (rows and columns from 0).
text_at() { # ROW COL LENGTH
  local line
  line=$(screen | sed -n "$(($1 + 1))p")
  printf '%s' "${line:$2:$3}"
}

# wait_text ROW COL TEXT [TIMEOUT_MS]: polls until TEXT stands at ROW, COL.
wait_text() {
  local row=$1 col=$2 text=$3 timeout=${4:-5000}
  local deadline=$(($(now_ms) + timeout))
  while [[ $(text_at "$row" "$col" "${#text}") != "$text" ]]; do
    (($(now_ms) < deadline)) || fail "no '$text' at row $row col $col"
    sleep 0.02
  done
}

expect_text() { # ROW COL TEXT
  local got
  got=$(text_at "$1" "$2" "${#3}")
  [[ $got == "$3" ]] || fail "row $1 col $2: wanted '$3', got '$got'"
}

# Turns a capture with SGR sequences (stdin) into one line per cell:
#   ROW COL FG/BG/FLAGS
# FG and BG are colour numbers 0-15 or d (default); FLAGS holds b (bold),
# r (reverse) and k (blink). The SGR state carries over from line to line.
cells_of_capture() {
  perl -CSD -ne '
    BEGIN { $fg = "d"; $bg = "d"; %f = (); $row = 0; }
    chomp;
    my $line = $_; my $col = 0;
    while (length $line) {
      if ($line =~ s/^\e\[([0-9;:]*)m//) {
        my @p = split /[;:]/, $1; @p = (0) unless @p;
        while (@p) {
          my $n = shift @p;
          if ($n == 0) { $fg = "d"; $bg = "d"; %f = (); }
          elsif ($n == 1) { $f{b} = 1 } elsif ($n == 22) { delete $f{b} }
          elsif ($n == 5) { $f{k} = 1 } elsif ($n == 25) { delete $f{k} }
          elsif ($n == 7) { $f{r} = 1 } elsif ($n == 27) { delete $f{r} }
          elsif ($n >= 30 && $n <= 37) { $fg = $n - 30 } elsif ($n == 39) { $fg = "d" }
          elsif ($n >= 40 && $n <= 47) { $bg = $n - 40 } elsif ($n == 49) { $bg = "d" }
          elsif ($n >= 90 && $n <= 97) { $fg = $n - 82 }
          elsif ($n >= 100 && $n <= 107) { $bg = $n - 92 }
          elsif ($n == 38 || $n == 48) {
            my $kind = shift @p; my $c = $kind == 5 ? shift @p : "rgb" . join(",", splice(@p, 0, 3));
            if ($n == 38) { $fg = $c } else { $bg = $c }
          }
        }
        next;
      }
      if ($line =~ s/^\e[^A-Za-z]*[A-Za-z]//) { next }
      substr($line, 0, 1, "");
      my $flags = join("", sort keys %f);
      print "$row $col $fg/$bg/$flags\n";
      $col++;
    }
    $row++;'
}

# The attributes of ROW, COL as FG/BG/FLAGS (see cells_of_capture).
attrs_at() {
  t capture-pane -p -e -N | cells_of_capture | awk -v r="$1" -v c="$2" '$1 == r && $2 == c { print $3 }'
}

# expect_attrs ROW COL COUNT WANTED: COUNT cells from ROW, COL all have WANTED.
expect_attrs() {
  local row=$1 col=$2 count=$3 wanted=$4
  local bad
  bad=$(t capture-pane -p -e -N | cells_of_capture |
    awk -v r="$row" -v c="$col" -v n="$count" -v w="$wanted" \
      '$1 == r && $2 >= c && $2 < c + n { seen++; if ($3 != w && bad == "") bad = "col " $2 ": " $3 }
       END { if (bad != "") print bad; else if (seen < n) print "only " seen + 0 " cells" }')
  [[ -z $bad ]] || fail "row $row from col $col: wanted $wanted, $bad"
}

# expect_cursor ROW COL: the terminal's cursor stands there and is shown now
# (a check of a frame already waited for; after a key use wait_cursor).
expect_cursor() {
  local got
  got=$(t display -p '#{cursor_y} #{cursor_x} #{cursor_flag}')
  [[ $got == "$1 $2 1" ]] || fail "cursor: wanted '$1 $2 1' (row col shown), got '$got'"
}

# wait_exit [TIMEOUT_MS]: waits for the program to end and for all it wrote
# to reach the screen (the shell's END after it has come); prints its status.
wait_exit() {
  local timeout=${1:-10000}
  local deadline=$(($(now_ms) + timeout))
  until [[ -s $PANE/status && -s $PANE/after ]] && screen | grep -q END; do
    (($(now_ms) < deadline)) || fail "the program did not end"
    sleep 0.02
  done
  cat "$PANE/status"
}

# The rows of a screen of ROWS rows that stay where they stood after the end:
# all of them when the pane is taller, all but the last when they fill it
# (the last row, emptied, takes the prompt, so that nothing scrolls).
kept_rows() { # ROWS
  local height
  height=$(t display -p '#{pane_height}')
  echo $(($1 < height ? $1 : height - 1))
}

# How many lines the program prints below its last screen once the terminal
# is restored: the summary of a complete run, or the message of a failed
# one. start_program sets it to 1; a test of a run that ends otherwise (No
# to "Try again?", a signal) sets it to 0. A long line takes more than one
# row of the pane.
LINES_AFTER=1

# How far those lines scrolled the last screen up into the pane's history:
# the program's start scrolls one pane's height into it (to keep what was
# on the terminal), and everything beyond that came at the end.
scrolled_rows() {
  echo $(($(t display -p '#{history_size}') - $(t display -p '#{pane_height}')))
}

# The pane's rows between the last screen and the prompt.
rows_after() { # ROWS
  local row
  row=$(t display -p '#{cursor_y}')
  echo $((row + $(scrolled_rows) - $(kept_rows "$1")))
}

# After the end: the cursor was left shown, at the start of the line below
# the rows the program left standing (kept_rows) and the line it printed
# after them (if LINES_AFTER is 1), where the shell's END now stands.
expect_prompt_below() { # ROWS
  local row col shown after
  read -r row col shown <<<"$(t display -p '#{cursor_y} #{cursor_x} #{cursor_flag}')"
  [[ $shown == 1 ]] || fail "cursor hidden after the end"
  [[ $(text_at "$row" 0 3) == END ]] || fail "the prompt line does not start at column 0"
  after=$(rows_after "$1")
  if ((LINES_AFTER == 0)); then
    ((after == 0)) || fail "the prompt is $after rows below the last screen, wanted just below"
  else
    ((after >= 1)) || fail "nothing printed between the last screen and the prompt"
    [[ -n $(line_after "$1") ]] || fail "an empty line between the last screen and the prompt"
  fi
}

# After the end: the line the program printed below its last screen (the
# summary, or a failure's message), just above the prompt; rows it wrapped
# onto are joined.
line_after() { # ROWS
  local first=$(($(kept_rows "$1") - $(scrolled_rows)))
  local row
  row=$(t display -p '#{cursor_y}')
  ((row > first)) || return 0
  t capture-pane -p -J -S "$first" -E "$((row - 1))" | sed 's/ *$//'
}

# expect_line_after ROWS PATTERN: that line matches the shell PATTERN.
expect_line_after() {
  local line
  line=$(line_after "$1")
  # shellcheck disable=SC2053
  [[ $line == $2 ]] || fail "below the last screen: wanted '$2', got '$line'"
}

# wait_cursor ROW COL: polls until the cursor stands there and is shown. The
# cursor is hidden while a frame is drawn and shown at its end, so this also
# waits for the frame to be whole. Use it, not expect_cursor, after a key.
wait_cursor() {
  local deadline=$(($(now_ms) + 5000))
  local got
  until got=$(t display -p '#{cursor_y} #{cursor_x} #{cursor_flag}') && [[ $got == "$1 $2 1" ]]; do
    (($(now_ms) < deadline)) || fail "cursor: wanted '$1 $2 1' (row col shown), got '$got'"
    sleep 0.02
  done
}

expect_modes_restored() {
  [[ -s $PANE/before && -s $PANE/after ]] || fail "terminal modes not recorded"
  [[ $(cat "$PANE/before") == $(cat "$PANE/after") ]] ||
    fail "terminal modes changed: $(cat "$PANE/before") -> $(cat "$PANE/after")"
}

# After the end: the rows of a screen of ROWS rows that the program left
# standing (kept_rows of them), from the top of the pane or, where the lines
# printed after them scrolled it, from the pane's history. With -e as first
# argument the lines keep their SGR sequences.
final_screen() { # [-e] ROWS
  local escapes=()
  if [[ $1 == -e ]]; then
    escapes=(-e)
    shift
  fi
  local top
  top=$((-$(scrolled_rows)))
  t capture-pane -p -N "${escapes[@]}" -S "$top" -E "$((top + $(kept_rows "$1") - 1))"
}

# Runs the program with its standard input from the bytes of FORMAT (as for
# printf) and a time limit; sets RUN_STATUS, RUN_MS (time taken), and leaves
# standard output and error in $WORK/stdout and $WORK/stderr.
run_piped() { # FORMAT [VAR=value ...]
  local input=$1
  shift
  local start
  start=$(now_ms)
  set +e
  # The limit only catches a hang: a sanitizer build on a loaded machine
  # takes well over ten seconds for the million-line lists.
  # shellcheck disable=SC2059
  printf "$input" | (cd "$WORK" && env "$@" timeout 90 "$QUENDRAL" >"$WORK/stdout" 2>"$WORK/stderr")
  RUN_STATUS=$?
  set -e
  RUN_MS=$(($(now_ms) - start))
}

# ---- The program's screens ----

SHADE=░
BANNER=" BBS List File Compare Utility -- Tessarvonik Software "
STANDARD=14/4/ # bright cyan on blue
ENHANCED=0/6/  # black on cyan
UNSELECTED=0/7/ # black on white: a name field not being edited
SHADOW=6/0/    # cyan on black

rep() { # TEXT COUNT
  local s="" i
  for ((i = 0; i < $2; i++)); do s+=$1; done
  printf '%s' "$s"
}

# The file-name form with empty fields, as rows of text.
form_rows() {
  local r
  for ((r = 0; r < 25; r++)); do
    case $r in
      1) echo "$(rep $SHADE 11)╔$(rep ═ 55)╗$(rep $SHADE 12)" ;;
      2) echo "$(rep $SHADE 11)║$BANNER║$(rep $SHADE 12)" ;;
      3) echo "$(rep $SHADE 11)╚$(rep ═ 55)╝$(rep $SHADE 12)" ;;
      5) echo "$(rep $SHADE 16)╔$(rep ═ 45)╗$(rep $SHADE 17)" ;;
      6) echo "$(rep $SHADE 16)║ BBS System's ALLFILE filename: $(rep ' ' 12) ║$(rep $SHADE 17)" ;;
      7) echo "$(rep $SHADE 16)║$(rep ' ' 11)Your files filename: $(rep ' ' 12) ║$(rep $SHADE 17)" ;;
      8) echo "$(rep $SHADE 16)╚$(rep ═ 45)╝$(rep $SHADE 17)" ;;
      23) echo "$(rep $SHADE 4)${DIRECTION_ROW:-$YOUR_FILES_ROW}$(rep $SHADE 5)" ;;
      *) rep $SHADE 80 && echo ;;
    esac
  done
}

# The form's last row, for each way of listing (DIRECTION_ROW picks one),
# lines matched as the design matches them; foot_row DIRECTION MATCHING
# gives any of them.
foot_row() { printf ' Listing (F2): %s  Match (F3): %-16s' "$1" "$2"; }
YOUR_FILES_ROW=$(foot_row "your files the board lacks" "all lines")
BOARD_FILES_ROW=$(foot_row "the board's files you lack" "all lines")

# expect_rows ACTUAL_FILE EXPECTED_FILE COUNT: the first COUNT rows agree.
expect_rows() {
  local diff
  diff=$(diff <(head -n "$3" "$1") <(head -n "$3" "$2")) || fail "screen differs (< got, > wanted):
$diff"
}

# wait_rows EXPECTED_FILE COUNT: polls until the pane's first COUNT rows are
# those of the file (left in $WORK/got); fails with the difference.
wait_rows() {
  local deadline=$(($(now_ms) + 5000))
  until screen >"$WORK/got" && cmp -s <(head -n "$2" "$WORK/got") <(head -n "$2" "$1"); do
    (($(now_ms) < deadline)) || expect_rows "$WORK/got" "$1" "$2"
    sleep 0.02
  done
}

# The form as the user first sees it on a pane of ROWS rows: every
# character of the visible rows, the colours where they change, the cursor
# in the first field.
expect_form_screen() { # ROWS
  local rows=$1
  wait_text 7 28 "Your files filename:"
  wait_cursor 6 49
  form_rows >"$WORK/wanted"
  wait_rows "$WORK/wanted" "$rows"
  local r
  for ((r = 0; r < rows; r++)); do
    case $r in
      2 | 3) expect_attrs $r 0 68 $STANDARD && expect_attrs $r 68 1 $SHADOW &&
        expect_attrs $r 69 11 $STANDARD ;;
      4) expect_attrs 4 0 12 $STANDARD && expect_attrs 4 12 57 $SHADOW &&
        expect_attrs 4 69 11 $STANDARD ;;
      6) expect_attrs 6 0 49 $STANDARD && expect_attrs 6 49 12 $ENHANCED &&
        expect_attrs 6 61 2 $STANDARD && expect_attrs 6 63 1 $SHADOW ;;
      7) expect_attrs 7 0 49 $STANDARD && expect_attrs 7 49 12 $UNSELECTED &&
        expect_attrs 7 61 2 $STANDARD && expect_attrs 7 63 1 $SHADOW &&
        expect_attrs 7 64 16 $STANDARD ;;
      8) expect_attrs 8 0 63 $STANDARD && expect_attrs 8 63 1 $SHADOW &&
        expect_attrs 8 64 16 $STANDARD ;;
      9) expect_attrs 9 0 17 $STANDARD && expect_attrs 9 17 47 $SHADOW &&
        expect_attrs 9 64 16 $STANDARD ;;
      *) expect_attrs $r 0 80 $STANDARD ;;
    esac
  done
  expect_cursor 6 49
}

FAREWELL=" Thank you for using QUENDRAL! "

# The farewell screen, as rows of text.
farewell_rows() {
  local r
  for ((r = 0; r < 25; r++)); do
    case $r in
      1) echo "$(rep $SHADE 11)╔$(rep ═ 55)╗$(rep $SHADE 12)" ;;
      2) echo "$(rep $SHADE 11)║$BANNER║$(rep $SHADE 12)" ;;
      3) echo "$(rep $SHADE 11)╚$(rep ═ 55)╝$(rep $SHADE 12)" ;;
      11) echo "$(rep $SHADE 23)╔$(rep ═ 31)╗$(rep $SHADE 24)" ;;
      12) echo "$(rep $SHADE 23)║$FAREWELL║$(rep $SHADE 24)" ;;
      13) echo "$(rep $SHADE 23)╚$(rep ═ 31)╝$(rep $SHADE 24)" ;;
      *) rep $SHADE 80 && echo ;;
    esac
  done
}

# Types two names that exist, each ended by Enter.
enter_valid_names() {
  send_text "ALLFILES.TXT"
  send_key Enter
  send_text "MYFILES.TXT"
  send_key Enter
}

# expect_final_farewell ROWS: after the end, the farewell screen of ROWS
# rows still stands where it was drawn (but for a last row given to the
# prompt), in its colours.
expect_final_farewell() {
  local rows
  rows=$(kept_rows "$1")
  final_screen "$1" >"$WORK/got"
  farewell_rows >"$WORK/wanted"
  expect_rows "$WORK/got" "$WORK/wanted" "$rows"
  local cells
  cells=$(final_screen -e "$1" | cells_of_capture)
  local expected
  expected=$(awk -v rows="$rows" 'BEGIN {
    for (r = 0; r < rows; r++) for (c = 0; c < 80; c++) {
      a = "14/4/"
      if ((c == 68 && r >= 2 && r <= 4) || (r == 4 && c >= 12 && c <= 68)) a = "6/0/"
      if ((c == 56 && r >= 12 && r <= 14) || (r == 14 && c >= 24 && c <= 56)) a = "6/0/"
      print r, c, a
    } }')
  local diff
  diff=$(diff <(echo "$cells") <(echo "$expected") | head -5) ||
    fail "farewell colours differ (< got, > wanted):
$diff"
}

# The process id of the program in the pane.
program_pid() {
  local deadline=$(($(now_ms) + 5000))
  until [[ -s $PANE/pid ]]; do
    (($(now_ms) < deadline)) || fail "the program did not start"
    sleep 0.02
  done
  cat "$PANE/pid"
}

# The words that run a command as an unprivileged user (nobody) when this
# script runs as root, so that file permissions count; nothing when it does
# not run as root. Fails, with the reason on standard error, when root has
# no way to switch users or that user cannot reach the program or the
# folder the cases run in.
unprivileged_prefix() {
  ((EUID == 0)) || return 0
  local uid gid prefix
  if ! uid=$(id -u nobody 2>/dev/null) || ! gid=$(id -g nobody); then
    echo "no user nobody to run as" >&2
    return 1
  fi
  if setpriv --reuid="$uid" --regid="$gid" --clear-groups true 2>/dev/null; then
    prefix="setpriv --reuid=$uid --regid=$gid --clear-groups"
  elif runuser -u nobody -- true 2>/dev/null; then
    prefix="runuser -u nobody --"
  else
    echo "running as root without setpriv or runuser" >&2
    return 1
  fi
  local needed
  for needed in "$QUENDRAL" "$(dirname "$WORK")"; do
    $prefix test -x "$needed" || {
      echo "nobody cannot reach $needed" >&2
      return 1
    }
  done
  echo "$prefix"
}

# Whether the program is built with AddressSanitizer or ThreadSanitizer.
# ldd's list is read whole: a grep -q that stopped at the first match could
# end ldd by SIGPIPE, and under pipefail the test would then say no.
built_with_sanitizer() {
  local libraries
  libraries=$(ldd "$QUENDRAL" 2>/dev/null) || true
  [[ $libraries == *libasan* || $libraries == *libtsan* ]]
}

# Hands DIR and everything in it to the user the unprivileged prefix runs
# as (when this script runs as root), so that the files are that user's own.
give_to_unprivileged() { # DIR
  ((EUID == 0)) || return 0
  chown -R "$(id -u nobody):$(id -g nobody)" "$1"
}

# The report file with its date replaced by MM/DD/YY.
undated_report() { # FILE
  sed "s#on  $(date +%m/%d/%y)#on  MM/DD/YY#" "$1"
}

# The report's heading for the two names as the form leaves them, undated.
report_heading() { # MYFILE BBSFILE
  printf '\r\n\r\n Report generated by QUENDRAL v10/13/91 - Dorvanski  on  MM/DD/YY\r\n'
  printf '\r\n Listing of files in %s that are not included in %s\r\n' "$1" "$2"
}

# No work file of a run is left in DIR.
# The work files a run makes in its folder, as the program names them.
WORK_FILES=(TEMPSTRU.DBF TEMP1.DBF TEMP2.DBF TEMP1.NTX TEMP2.NTX)

expect_no_work_files() { # DIR DESCRIPTION
  local left
  left=$(cd "$1" && ls -A | grep -E '^(TEMPSTRU\.DBF|TEMP[12]\.(DBF|NTX))$' || true)
  [[ -z $left ]] || fail "$2: work files left: $(echo $left)"
}
