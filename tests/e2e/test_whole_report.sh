# Runs on a pair of lists of a million lines each, through pipes: two runs
# in the same folder, the second started at once or once the first has
# made a given work file (a delay in time would let a fast first run end
# before the second starts), comparing the lists in
# opposite orders, leave exactly the report of the one that ran (the other
# is told the folder is in use and touches nothing); a run killed with
# SIGKILL at any point leaves the previous QUENDRAL.TXT as it was (or, if
# it got that far, the whole new one), and tables whose header counts the
# records written; the next run removes what the killed one left. Two
# runs in two folders writing one -o file, started together 200 times,
# leave the whole report of a run that ended with status 0.
source "$(dirname "$0")/lib.sh"

GEN=$WORK/gen
mkdir "$GEN"
python3 "$SOURCE_DIR/bench/gen_lists.py" 1000000 11 "$GEN" >/dev/null 2>&1
printf 'bbs.txt\rmy.txt\r' >"$GEN/ab.keys"
printf 'my.txt\rbbs.txt\r' >"$GEN/ba.keys"

# A folder of its own holding the two lists (as links: they are only read).
folder() { # NAME
  mkdir "$WORK/$1"
  ln "$GEN/bbs.txt" "$GEN/my.txt" "$WORK/$1/"
  echo "$WORK/$1"
}

# Starts a run in DIR in the background, typing the names in ORDER (ab or
# ba), with its status to come in DIR/ORDER.status and stderr in DIR/ORDER.err.
start_run() { # DIR ORDER
  (
    cd "$1" && exec "$QUENDRAL" <"$GEN/$2.keys" >/dev/null 2>"$1/$2.err"
  ) &
  PID=$!
}

# The report of each order, from a run alone in its folder.
for order in ab ba; do
  dir=$(folder "ref-$order")
  (cd "$dir" && "$QUENDRAL" <"$GEN/$order.keys" >/dev/null 2>&1) || fail "lone run $order failed"
  mv "$dir/QUENDRAL.TXT" "$GEN/$order.report"
done
cmp -s "$GEN/ab.report" "$GEN/ba.report" && fail "the two orders give the same report"

# Polls until the condition holds or the run has ended.
wait_for() { # PID TEST-ARGS...
  local pid=$1 deadline=$(($(now_ms) + 60000))
  shift
  until test "$@"; do
    kill -0 "$pid" 2>/dev/null || return 0
    (($(now_ms) < deadline)) || fail "never came: $*"
    sleep 0.005
  done
}

# --- one run per folder -----------------------------------------------------
# CASE: which order starts first, and the work file the first has made when
# the other starts ("-": at once).
for case in "ab -" "ba TEMPSTRU.DBF" "ab TEMP1.DBF"; do
  read -r first after <<<"$case"
  second=$([[ $first == ab ]] && echo ba || echo ab)
  dir=$(folder "two-$first-$after")
  start_run "$dir" "$first"
  first_pid=$PID
  [[ $after == - ]] || wait_for "$first_pid" -e "$dir/$after"
  kill -0 "$first_pid" 2>/dev/null || fail "two runs ($case): the first ended before the second began"
  start_run "$dir" "$second"
  second_pid=$PID
  s1=0 s2=0
  wait "$first_pid" || s1=$?
  wait "$second_pid" || s2=$?
  case "$s1 $s2" in
    "0 1") done=$first lost=$second ;;
    "1 0") done=$second lost=$first ;;
    *) fail "two runs ($case): statuses $s1 and $s2" ;;
  esac
  cmp -s "$dir/QUENDRAL.TXT" "$GEN/$done.report" || fail "two runs ($case): the report is not $done's"
  grep -q ')  another run is using this folder  Retry? (Y/N)$' "$dir/$lost.err" ||
    fail "two runs ($case): the second said '$(cat "$dir/$lost.err")'"
  [[ $(cd "$dir" && ls | tr '\n' ' ') == "QUENDRAL.TXT ab.err ba.err bbs.txt my.txt " ]] ||
    fail "two runs ($case): left $(ls "$dir")"
done

# --- a run killed on the way ---------------------------------------------------
# The table's header counts records that are all in the file, and at most
# one block of 1 MB of records lies past them (written before the count).
# A table killed in the instant of its creation is still empty.
expect_counted() { # FILE DESCRIPTION
  perl -e 'open my $f, "<", $ARGV[0] or exit 2; exit 0 if -z $ARGV[0]; read $f, my $h, 12;
    my ($count, $header, $record) = unpack "x4 V v v", $h;
    my $past = (-s $ARGV[0]) - $header - $count * $record;
    exit($past >= 0 && $past <= (1 << 20) + 1 ? 0 : 1)' "$1" ||
    fail "$2: the header of $(basename "$1") does not count its records"
}

# CASE: the point at which the run is killed, by the file that shows it.
old=ba
for point in TEMPSTRU.DBF TEMP2.DBF TEMP2.NTX big-partial; do
  dir=$(folder "kill-$point")
  cp "$GEN/$old.report" "$dir/QUENDRAL.TXT"
  start_run "$dir" ab
  if [[ $point == big-partial ]]; then
    wait_for "$PID" -s "$dir/QUENDRAL.TXT.partial"
    until (($(stat -c %s "$dir/QUENDRAL.TXT.partial" 2>/dev/null || echo 0) > 6000000)) ||
      ! kill -0 "$PID" 2>/dev/null; do sleep 0.002; done
  else
    wait_for "$PID" -e "$dir/$point"
  fi
  kill -KILL "$PID" 2>/dev/null || true
  wait "$PID" 2>/dev/null || true
  if cmp -s "$dir/QUENDRAL.TXT" "$GEN/ab.report"; then
    echo "note: killed at $point after the report was in place"
  elif ! cmp -s "$dir/QUENDRAL.TXT" "$GEN/$old.report"; then
    fail "killed at $point: QUENDRAL.TXT is neither the old report nor the new one"
  fi
  for table in "$dir"/TEMP*.DBF; do
    [[ -e $table ]] && expect_counted "$table" "killed at $point"
  done
done

# The next run in the folder of the last kill removes all that was left.
[[ -e $dir/QUENDRAL.TXT.partial ]] || echo "note: no partial report left to remove"
(cd "$dir" && "$QUENDRAL" <"$GEN/ab.keys" >/dev/null 2>&1) || fail "the run after the kill failed"
cmp -s "$dir/QUENDRAL.TXT" "$GEN/ab.report" || fail "the run after the kill: wrong report"
[[ $(cd "$dir" && ls -A | tr '\n' ' ') == "QUENDRAL.TXT ab.err bbs.txt my.txt " ]] ||
  fail "the run after the kill left $(ls -A "$dir")"

# --- two folders, one -o file ------------------------------------------------
# Each run locks the report's folder too and takes the partial name only
# while it holds that lock: the file holds the report of a run that says
# it succeeded, and a run that lost says why and leaves no partial file.
OUT=$WORK/out
mkdir "$OUT"
for side in a b; do
  mkdir "$WORK/pair-$side"
  cp "$SOURCE_DIR"/tests/data/BBS.LST "$SOURCE_DIR"/tests/data/MY.LST "$WORK/pair-$side"/
done
pair_lists() { [[ $1 == a ]] && echo "BBS.LST MY.LST" || echo "MY.LST BBS.LST"; }
for side in a b; do
  # shellcheck disable=SC2046
  (cd "$WORK/pair-$side" && "$QUENDRAL" -o "$OUT/R.TXT" $(pair_lists $side) </dev/null >/dev/null 2>&1) ||
    fail "one -o file: the lone run in $side failed"
  undated_report "$OUT/R.TXT" >"$GEN/pair-$side.report"
done
cmp -s "$GEN/pair-a.report" "$GEN/pair-b.report" && fail "one -o file: the two sides give one report"
for round in $(seq 200); do
  for side in a b; do
    # shellcheck disable=SC2046
    (cd "$WORK/pair-$side" && exec "$QUENDRAL" -o "$OUT/R.TXT" $(pair_lists $side) \
      </dev/null >/dev/null 2>"$WORK/pair-$side.err") &
    eval "pid_$side=\$!"
  done
  sa=0 sb=0
  wait "$pid_a" || sa=$?
  wait "$pid_b" || sb=$?
  undated_report "$OUT/R.TXT" >"$WORK/pair.report"
  ok=""
  for side in a b; do
    status=$([[ $side == a ]] && echo $sa || echo $sb)
    if ((status == 0)); then
      cmp -s "$WORK/pair.report" "$GEN/pair-$side.report" && ok=$side
    elif ((status == 1)); then
      grep -q ')  another run is using this folder .*Retry? (Y/N)$' "$WORK/pair-$side.err" ||
        fail "one -o file, round $round: $side said '$(cat "$WORK/pair-$side.err")'"
    else
      fail "one -o file, round $round: $side ended with status $status"
    fi
  done
  [[ -n $ok ]] || fail "one -o file, round $round: statuses $sa $sb, the report is no successful run's"
  [[ $(ls -A "$OUT") == R.TXT ]] || fail "one -o file, round $round: $OUT holds $(ls -A "$OUT")"
done

echo "PASS"
