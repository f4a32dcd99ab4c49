# Standard input, output or error closed when the program starts: each is
# opened on /dev/null, so no file the program opens takes its place and
# no message lands in a work file.
source "$(dirname "$0")/lib.sh"

cp "$SOURCE_DIR"/tests/data/{BBS.LST,MY.LST,small_expected.txt} "$WORK"/

# Piped: descriptor|keys|status|standard error (when it is open)
cases=(
  '0||1|Unable to access file(s): .
Unable to access file(s): .'
  '1|BBS.LST\nMY.LST\n|0|'
  '2|BBS.LST\nMY.LST\n|0|'
)
for case in "${cases[@]}"; do
  IFS='|' read -r -d '' fd keys status wanted <<<"$case" || true
  wanted=${wanted%$'\n'}
  rm -f "$WORK/QUENDRAL.TXT" "$WORK/stdout" "$WORK/stderr"
  set +e
  # shellcheck disable=SC2059
  printf "$keys" | (cd "$WORK" && exec >stdout 2>stderr && eval "exec $fd>&-" &&
    exec timeout 20 "$QUENDRAL")
  got=$?
  set -e
  ((got == status)) || fail "descriptor $fd closed: exit status $got, wanted $status"
  if ((fd != 2)); then
    [[ $(cat "$WORK/stderr") == "$wanted" ]] || fail "descriptor $fd closed: stderr: $(cat "$WORK/stderr")"
  fi
  if ((status == 0)); then
    cmp -s <(undated_report "$WORK/QUENDRAL.TXT") "$WORK/small_expected.txt" ||
      fail "descriptor $fd closed: the report differs from small_expected.txt"
  fi
  expect_no_work_files "$WORK" "descriptor $fd closed"
done

# Standard error closed, keys from a pipe held open: the retry question's
# message must not be written into the table that would otherwise have been
# opened in its place. The run is killed while it waits at the question, so
# that no later write of the table covers the message.
rm -f "$WORK/QUENDRAL.TXT"
mkdir "$WORK/QUENDRAL.TXT"
mkfifo "$PANE/keys"
exec 3<>"$PANE/keys"
(cd "$WORK" && exec "$QUENDRAL" <"$PANE/keys" >/dev/null 2>&-) &
pid=$!
printf 'BBS.LST\nMY.LST\n' >&3
# Once the tables exist, the only wait is the one for the answer.
deadline=$(($(now_ms) + 20000))
until [[ -s $WORK/TEMP2.NTX && $(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null) == S* ]]; do
  (($(now_ms) < deadline)) || fail "standard error closed: the retry question never came"
  sleep 0.02
done
kill -s KILL "$pid"
wait "$pid" || true
exec 3>&-
! grep -qa "Retry" "$WORK"/TEMP* || fail "standard error closed: the message is in $(grep -la Retry "$WORK"/TEMP*)"
