# Too little memory at every point of a run, helper threads included: a
# list of 300000 lines under limits on the data segment from 8 to 64 MiB,
# on all the CPUs this script may use and on two of them (the number of
# helper threads moves what each of them allocates). Every run ends with
# status 1 and "out of memory", or with status 0 and the whole report;
# none is killed by an exception that nobody caught. In a terminal the
# message stands on row 0. A stream's copy in memory that a limit on the
# size of files stops is named as such. (The sanitizers need more address space than
# these limits allow.)
source "$(dirname "$0")/lib.sh"

if built_with_sanitizer; then
  echo "SKIP: memory limits under a sanitizer"
  echo "PASS"
  exit 0
fi
command -v prlimit >/dev/null || fail "the end-to-end tests need prlimit (package util-linux)"

cd "$WORK"
cp "$SOURCE_DIR"/tests/data/BBS.LST .
perl -e 'printf "U%07d.ZIP  1 01-01-91 only the user has it\r\n", $_ for 1 .. 300000' >BIG.TXT
"$QUENDRAL" BBS.LST BIG.TXT </dev/null >/dev/null 2>"$PANE/err" ||
  fail "the big list without a limit: $(cat "$PANE/err")"
mv QUENDRAL.TXT unlimited.txt

# Two CPUs of those this script may run on, as a list for taskset.
TWO_CPUS=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))')

FAILED_AT=()
for cpus in all "$TWO_CPUS"; do
  for mib in $(seq 8 64); do
    rm -f QUENDRAL.TXT
    prefix=(prlimit --data=$((mib << 20)))
    [[ $cpus == all ]] || prefix=(taskset -c "$cpus" "${prefix[@]}")
    status=0
    "${prefix[@]}" "$QUENDRAL" BBS.LST BIG.TXT </dev/null >/dev/null 2>"$PANE/err" || status=$?
    label="$mib MiB on CPUs $cpus"
    if ((status == 0)); then
      cmp -s <(undated_report QUENDRAL.TXT) <(undated_report unlimited.txt) ||
        fail "$label: status 0 with another report"
      expect_no_work_files "$WORK" "$label"
    elif ((status == 1)); then
      grep -q 'out of memory' "$PANE/err" || fail "$label: status 1, stderr: $(head -c 300 "$PANE/err")"
      [[ $cpus != all ]] || FAILED_AT+=("$mib")
    else
      fail "$label: status $status, stderr: $(head -c 300 "$PANE/err")"
    fi
  done
done
((${#FAILED_AT[@]} > 0)) || fail "no limit from 8 to 64 MiB was too small"

# A list read from a stream is copied into memory, which a limit on the
# size of files limits too: the message says the copy failed, not the
# list. HOW (a FIFO named like an archive, a pipe on standard input)|the
# name given
mkfifo BOARD.ZIP
for row in 'fifo|BOARD.ZIP' 'stdin|-'; do
  IFS='|' read -r how name <<<"$row"
  status=0
  if [[ $how == fifo ]]; then
    cat BIG.TXT >BOARD.ZIP &
    prlimit --fsize=100000 "$QUENDRAL" BBS.LST "$name" </dev/null >/dev/null 2>"$PANE/err" || status=$?
    wait || true
  else
    cat BIG.TXT | prlimit --fsize=100000 "$QUENDRAL" BBS.LST "$name" >/dev/null 2>"$PANE/err" ||
      status=$?
  fi
  ((status == 1)) || fail "a stream's copy under a file size limit ($how): status $status"
  grep -qE '^[A-Za-z]+\([0-9]+\)  write error [^ ]+: its copy in memory failed: File too large \(27\)$' \
    "$PANE/err" || fail "a stream's copy under a file size limit ($how): stderr '$(cat "$PANE/err")'"
  expect_no_work_files "$WORK" "a stream's copy under a file size limit ($how)"
done
rm BOARD.ZIP

# In a terminal, a few of the limits that stopped the piped run: each that
# stops this one too says so on row 0.
shown=0
for ((i = 0; i < ${#FAILED_AT[@]}; i += 8)); do
  mib=${FAILED_AT[i]}
  rm -f QUENDRAL.TXT
  PROGRAM_PREFIX="prlimit --data=$((mib << 20))" PROGRAM_ARGS="BBS.LST BIG.TXT" start_program 25
  status=$(wait_exit 20000)
  if ((status == 1)); then
    row0=$(final_screen 25 | head -n 1)
    [[ $row0 =~ out\ of\ memory ]] || fail "$mib MiB in a terminal: row 0 '$row0'"
    shown=$((shown + 1))
  elif ((status != 0)); then
    fail "$mib MiB in a terminal: status $status"
  fi
  expect_modes_restored
done
((shown > 0)) || fail "no limit stopped the run in a terminal"

echo "PASS"
