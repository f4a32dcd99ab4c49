# A run that fails at any point from the import on leaves the old report
# exactly as it was, and one that ends with status 0 leaves the whole new
# report: the report is put in place only after everything else that can
# fail (the indexes, the report's own bytes, its close, the work tables'
# close and erase, the summary line). Each case fails one point by a limit
# on the size of a file, a full file system, or an error injected at a
# system call (tests/shim/io_fault.cpp under LD_PRELOAD), and checks the status,
# the reason in words, the report, the summary and that no unfinished
# report is left. The runs take their names from the command line.
source "$(dirname "$0")/lib.sh"

# The board has every third of the user's 3000 files: 2000 lines are
# reported, a report of 144137 bytes. The work files are TEMP1.DBF 332098
# bytes, TEMP2.DBF 249098, TEMP1.NTX 64064, TEMP2.NTX 48064; the tables'
# records go to the disk when they are closed, after the report is written.
make_lists() { # DIR
  perl -e 'printf "M%07d.ZIP  1 01-01-91 on the board\r\n", $_ * 3 for 1 .. 4000' >"$1/BOARD.TXT"
  perl -e 'printf "M%07d.ZIP  1 01-01-91 %s\r\n", $_, $_ % 3 ? "mine only" : "on both"
    for 1 .. 3000' >"$1/MINE.TXT"
}
OLD_REPORT=$'\r\n the report of an earlier run, which a failed run must keep\r\n'
SUMMARY_TAIL="of your list reported in"

# What a run without a fault writes.
REFERENCE=$PANE/reference
mkdir "$REFERENCE"
make_lists "$REFERENCE"
(cd "$REFERENCE" && "$QUENDRAL" BOARD.TXT MINE.TXT </dev/null >stdout 2>stderr) ||
  fail "the run without a fault: $(cat "$REFERENCE/stderr")"
[[ $(cat "$REFERENCE/stdout") == "2000 of 3000 lines $SUMMARY_TAIL $REFERENCE/QUENDRAL.TXT" ]] ||
  fail "the run without a fault says '$(cat "$REFERENCE/stdout")'"

# Runs the program in DIR (lists and an old report made there first) under
# the PREFIX words, with standard output to OUT; then checks the outcome:
# status 0 with the new report whole and the summary, or status 1 with
# MESSAGE (an extended regex for the error line after its place) on
# standard error and the old report byte for byte.
check_case() { # DESCRIPTION DIR OUT WANTED MESSAGE SUMMARY [PREFIX...]
  local description=$1 dir=$2 out=$3 wanted=$4 message=$5 summary=$6
  shift 6
  make_lists "$dir"
  printf '%s' "$OLD_REPORT" >"$dir/QUENDRAL.TXT"
  local status=0
  (cd "$dir" && timeout 60 "$@" "$QUENDRAL" BOARD.TXT MINE.TXT </dev/null >"$out" 2>"$PANE/err") ||
    status=$?
  ((status == wanted)) || fail "$description: status $status, wanted $wanted: $(cat "$PANE/err")"
  if ((wanted == 0)); then
    cmp -s <(undated_report "$dir/QUENDRAL.TXT") <(undated_report "$REFERENCE/QUENDRAL.TXT") ||
      fail "$description: the new report is not whole"
  else
    grep -qE "^[A-Za-z]+\([0-9]+\)  $message$" "$PANE/err" ||
      fail "$description: standard error '$(cat "$PANE/err")', wanted '$message'"
    cmp -s "$dir/QUENDRAL.TXT" <(printf '%s' "$OLD_REPORT") ||
      fail "$description: the old report is not as it was"
  fi
  [[ ! -e $dir/QUENDRAL.TXT.partial ]] || fail "$description: an unfinished report is left"
  [[ $out == /dev/full ]] && return
  if [[ $summary == yes ]]; then
    [[ $(cat "$out") == "2000 of 3000 lines $SUMMARY_TAIL $dir/QUENDRAL.TXT" ]] ||
      fail "$description: the summary says '$(cat "$out")'"
  else
    [[ ! -s $out ]] || fail "$description: a summary for a failed run: '$(cat "$out")'"
  fi
}

fresh_case_folder() {
  chmod -R u+rwX "$WORK"
  find "$WORK" -mindepth 1 -delete
}

EFBIG="File too large \(27\)"
ENOSPC="No space left on device \(28\)"
EIO="Input/output error \(5\)"

# --- a limit on the size of a file -----------------------------------------
# CASE: limit in bytes | status | message
fsize_cases=(
  "50000|1|write error TEMP1.NTX: $EFBIG"
  "100000|1|write error QUENDRAL.TXT: $EFBIG"
  "200000|1|write error TEMP1.DBF: $EFBIG"
  "332097|1|write error TEMP1.DBF: $EFBIG" # all but the table's end mark
  "332098|0|"
)
for case in "${fsize_cases[@]}"; do
  IFS='|' read -r limit wanted message <<<"$case"
  fresh_case_folder
  summary=$( ((wanted == 0)) && echo yes || echo no)
  check_case "file size limit $limit" "$WORK" "$PANE/out" "$wanted" "$message" "$summary" \
    prlimit --fsize="$limit"
done

# --- a full file system ----------------------------------------------------
# A small tmpfs holding the lists, the old report and a filler that leaves
# FREE kilobytes: the first file that does not fit is the one that fails.
# The run writes, in this order: TEMPSTRU.DBF (a page), the indexes (112
# KiB together), the report (144 KiB), TEMP1.DBF (328 KiB) and TEMP2.DBF
# (244 KiB).
MOUNT=$PANE/tmpfs
mkdir "$MOUNT"
if ((EUID == 0)) && mount -t tmpfs -o size=4m quendral-e2e "$MOUNT" 2>/dev/null; then
  trap 'umount "$MOUNT" 2>/dev/null || true; cleanup' EXIT
  # CASE: free kilobytes | status | message
  full_cases=(
    "32|1|write error TEMP1.NTX: $ENOSPC"
    "180|1|write error QUENDRAL.TXT: $ENOSPC"
    "400|1|write error TEMP1.DBF: $ENOSPC"
    "700|1|write error TEMP2.DBF: $ENOSPC"
    "1200|0|"
  )
  for case in "${full_cases[@]}"; do
    IFS='|' read -r free wanted message <<<"$case"
    find "$MOUNT" -mindepth 1 -delete
    make_lists "$MOUNT"
    printf '%s' "$OLD_REPORT" >"$MOUNT/QUENDRAL.TXT"
    available=$(df -B1024 --output=avail "$MOUNT" | tail -n 1)
    head -c $(((available - free) * 1024)) /dev/zero >"$MOUNT/FILLER"
    summary=$( ((wanted == 0)) && echo yes || echo no)
    check_case "$free KiB free" "$MOUNT" "$PANE/out" "$wanted" "$message" "$summary"
  done
  umount "$MOUNT"
else
  echo "SKIP: a full file system (mounting a tmpfs needs root and the right to mount)"
fi

# --- an error at a system call ---------------------------------------------
# The shim matches a call and the last part of the file's name; the report
# is written as an unnamed file ("#..."), or, where there are none
# (tmpfile refused), as QUENDRAL.TXT.partial.
SHIM=${QUENDRAL_IO_FAULT_LIBRARY:-}
[[ -f $SHIM ]] || fail "no fault library: QUENDRAL_IO_FAULT_LIBRARY='$SHIM'"
# The sanitizers' run-time must come first among the libraries; this one
# only passes calls on to it.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
NO_UNNAMED="tmpfile * 95;"
# CASE: faults | status | message | summary printed
shim_cases=(
  "read BOARD.TXT 5 1|1|read error BOARD.TXT: $EIO|no"
  "read MINE.TXT 5 1|1|read error MINE.TXT: $EIO|no" # read on a thread of its own
  "write TEMP2.NTX 28|1|write error TEMP2.NTX: $ENOSPC|no"
  "pwrite #* 5|1|write error QUENDRAL.TXT: $EIO|no"
  "linkat QUENDRAL.TXT.partial 28|1|write error QUENDRAL.TXT.partial: $ENOSPC|no"
  "sync_file_range #* 5|1|write error QUENDRAL.TXT.partial: $EIO|no"
  "close #* 5|1|close error QUENDRAL.TXT.partial: $EIO|no"
  "pwrite TEMP1.DBF 5|1|write error TEMP1.DBF: $EIO|no"
  "pwrite TEMP2.DBF 28 2|1|write error TEMP2.DBF: $ENOSPC|no"
  "close TEMP2.DBF 5|1|close error TEMP2.DBF: $EIO|no"
  "unlink TEMP2.NTX 5|1|erase error TEMP2.NTX: $EIO|no"
  "unlink TEMPSTRU.DBF 5|0||yes" # the field names alone: said, no failure
  "rename QUENDRAL.TXT 5|1|write error QUENDRAL.TXT: $EIO|yes" # the commit itself
  # After the commit nothing fails the run: the close of the old report,
  # the letting go of the folder's lock.
  "close QUENDRAL.TXT 5|0||yes"
  "close $(basename "$WORK") 5|0||yes"
  # Without unnamed files the report is written under its partial name.
  "$NO_UNNAMED|0||yes"
  "$NO_UNNAMED pwrite QUENDRAL.TXT.partial 28|1|write error QUENDRAL.TXT.partial: $ENOSPC|no"
  "$NO_UNNAMED close QUENDRAL.TXT.partial 5|1|close error QUENDRAL.TXT.partial: $EIO|no"
  "$NO_UNNAMED rename QUENDRAL.TXT 5|1|write error QUENDRAL.TXT: $EIO|yes"
)
for case in "${shim_cases[@]}"; do
  IFS='|' read -r faults wanted message summary <<<"$case"
  fresh_case_folder
  check_case "fault '$faults'" "$WORK" "$PANE/out" "$wanted" "$message" "$summary" \
    env LD_PRELOAD="$SHIM" QUENDRAL_IO_FAULT="$faults"
done

# A list read from a stream whose read fails: its error, not another.
# CASE: the errno | its words
for case in "71|Protocol error (71)" "5|Input/output error (5)"; do
  IFS='|' read -r errno words <<<"$case"
  fresh_case_folder
  make_lists "$WORK"
  mkfifo "$WORK/BOARD.FIFO"
  cat "$WORK/BOARD.TXT" >"$WORK/BOARD.FIFO" 2>/dev/null &
  writer=$!
  status=0
  (cd "$WORK" && timeout 60 env LD_PRELOAD="$SHIM" QUENDRAL_IO_FAULT="read BOARD.FIFO $errno" \
    "$QUENDRAL" BOARD.FIFO MINE.TXT </dev/null >/dev/null 2>"$PANE/err") || status=$?
  kill "$writer" 2>/dev/null || true
  wait "$writer" 2>/dev/null || true
  ((status == 1)) || fail "a stream's read failing with $errno: status $status"
  [[ $(cat "$PANE/err") =~ ^[A-Za-z]+\([0-9]+\)\ \ read\ error\ BOARD\.FIFO:\ (.*)\ \ Retry\?\ \(Y/N\)$|^[A-Za-z]+\([0-9]+\)\ \ read\ error\ BOARD\.FIFO:\ (.*)$ ]] &&
    [[ ${BASH_REMATCH[1]:-${BASH_REMATCH[2]}} == "$words" ]] ||
    fail "a stream's read failing with $errno: standard error '$(cat "$PANE/err")'"
done

# A read of your list's table that fails while the report is written (a
# list large enough that its records have left memory by then): the
# table named, status 1, the old report kept.
fresh_case_folder
make_lists "$WORK"
perl -e 'printf "M%07d.ZIP  1 01-01-91 %s\r\n", $_, $_ % 3 ? "mine only" : "on both"
  for 1 .. 300000' >"$WORK/MINE.TXT"
printf '%s' "$OLD_REPORT" >"$WORK/QUENDRAL.TXT"
status=0
(cd "$WORK" && timeout 120 env LD_PRELOAD="$SHIM" QUENDRAL_IO_FAULT="pread TEMP2.DBF 5" \
  "$QUENDRAL" BOARD.TXT MINE.TXT </dev/null >/dev/null 2>"$PANE/err") || status=$?
((status == 1)) || fail "a read error of TEMP2.DBF in the report: status $status"
grep -qE "^[A-Za-z]+\([0-9]+\)  read error TEMP2.DBF: $EIO$" "$PANE/err" ||
  fail "a read error of TEMP2.DBF in the report: standard error '$(cat "$PANE/err")'"
cmp -s "$WORK/QUENDRAL.TXT" <(printf '%s' "$OLD_REPORT") ||
  fail "a read error of TEMP2.DBF in the report: the old report is not as it was"

# --- a summary line that cannot be written ---------------------------------
fresh_case_folder
check_case "standard output on a full disk" "$WORK" /dev/full 1 \
  "write error standard output: $ENOSPC" no

echo "PASS"
