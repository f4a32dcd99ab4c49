# The work files are made new by every run: a file that stands under one
# of their names, read-only or a hard link to a file of the user's, is
# replaced and its other name keeps its data; in a shared folder with the
# sticky bit, another user's file under one of the names (made there to
# catch a copy of a private list) is refused with a clear message and
# receives nothing. The work files a run makes are for its user alone.
source "$(dirname "$0")/lib.sh"

DATA=$SOURCE_DIR/tests/data

fresh_folder() { # DIR
  chmod -R u+rwX "$1"
  find "$1" -mindepth 1 -delete
  cp "$DATA"/BBS.LST "$DATA"/MY.LST "$1"/
  echo "a note of the user's" >"$1/NOTES.TXT"
}

# Runs the program in DIR on the two small lists through a pipe, under the
# optional PREFIX words; sets STATUS and leaves stderr in $PANE/err.
run_in() { # DIR [PREFIX...]
  local dir=$1
  shift
  STATUS=0
  (cd "$dir" && timeout 20 "$@" "$QUENDRAL" BBS.LST MY.LST </dev/null >/dev/null 2>"$PANE/err") ||
    STATUS=$?
  ((STATUS != 124)) || fail "the run in $dir hung"
}

expect_complete() { # DIR DESCRIPTION
  ((STATUS == 0)) || fail "$2: status $STATUS: $(cat "$PANE/err")"
  cmp -s <(undated_report "$1/QUENDRAL.TXT") "$DATA/small_expected.txt" ||
    fail "$2: the report differs from small_expected.txt"
  expect_no_work_files "$1" "$2"
}

# --- a hard link under a work file's name: replaced, the user's file kept ---
for name in "${WORK_FILES[@]}"; do
  fresh_folder "$WORK"
  ln "$WORK/NOTES.TXT" "$WORK/$name"
  run_in "$WORK"
  expect_complete "$WORK" "$name a hard link to a note"
  [[ $(cat "$WORK/NOTES.TXT") == "a note of the user's" ]] ||
    fail "$name a hard link to a note: the note is now $(head -c 100 "$WORK/NOTES.TXT" | od -c | head -3)"
done

# --- pre-made work files, read-only and of another size: all replaced -------
fresh_folder "$WORK"
for name in "${WORK_FILES[@]}"; do
  head -c 5000 /dev/urandom >"$WORK/$name"
  chmod 444 "$WORK/$name"
done
run_in "$WORK"
expect_complete "$WORK" "pre-made read-only work files"

# --- the work files a run makes are its user's alone ------------------------
# A run stopped at the report (a FIFO under its name) has made the work
# files; under a umask of 022 each that stands is still for its user alone.
fresh_folder "$WORK"
mkfifo "$WORK/QUENDRAL.TXT"
run_in "$WORK" sh -c 'umask 022 && exec "$@"' sh
((STATUS == 1)) || fail "a FIFO as the report: status $STATUS"
seen=0
for name in "${WORK_FILES[@]}"; do
  [[ -f $WORK/$name ]] || continue
  seen=$((seen + 1))
  mode=$(stat -c %a "$WORK/$name")
  [[ $mode == 600 ]] || fail "$name has mode $mode under umask 022, wanted 600"
done
((seen > 0)) || echo "SKIP: the modes of work files (the stopped run left none)"
# Its last words name what it left, each file with its size.
said=$(tail -1 "$PANE/err")
[[ $said == "quendral: the stopped run left its work files in this folder, "*" in all: "* ]] ||
  fail "a FIFO as the report: its last line is '$said'"
for name in "${WORK_FILES[@]}"; do
  [[ $said == *" $name ($(stat -c %s "$WORK/$name") bytes)"* || $said == *" $name ("*"KiB)"* ]] ||
    fail "a FIFO as the report: $name not named with its size: '$said'"
done

# --- another user's file in a folder with the sticky bit ---------------------
# Root makes the folder (mode 1777, as /tmp) and, as a user of uid 4242,
# a world-writable file under one of the names; the run is the user
# nobody's, on a private list of theirs.
if ((EUID != 0)); then
  echo "SKIP: another user's files in a sticky folder (needs root to make a file of another user)"
elif ! AS_USER=$(unprivileged_prefix 2>"$PANE/why"); then
  echo "SKIP: another user's files in a sticky folder ($(cat "$PANE/why"))"
else
  chmod 755 "$WORK"
  SHARED=$WORK/shared
  mkdir "$SHARED"
  chmod 1777 "$SHARED"
  # The old report among them: the new one would take its mode and stand
  # under its partial name, where the other user could read it, for a
  # rename the folder does not allow.
  for name in "${WORK_FILES[@]}" QUENDRAL.TXT; do
    find "$SHARED" -mindepth 1 -delete
    cp "$DATA"/BBS.LST "$DATA"/MY.LST "$SHARED"/
    chown nobody "$SHARED"/BBS.LST "$SHARED"/MY.LST
    chmod 600 "$SHARED"/MY.LST
    printf 'the trap' >"$SHARED/$name"
    chown 4242:4242 "$SHARED/$name"
    chmod 666 "$SHARED/$name"
    # shellcheck disable=SC2086
    run_in "$SHARED" $AS_USER
    ((STATUS == 1)) || fail "another user's $name: status $STATUS: $(cat "$PANE/err")"
    grep -qE "^[A-Za-z]+\([0-9]+\)  open error $name: another user's file stands there  Retry\? \(Y/N\)$" \
      "$PANE/err" || fail "another user's $name: stderr '$(cat "$PANE/err")'"
    [[ $(cat "$SHARED/$name") == "the trap" && $(stat -c %u "$SHARED/$name") == 4242 ]] ||
      fail "another user's $name was written to or replaced"
    for made in "${WORK_FILES[@]}"; do
      [[ $made != "$name" && -e $SHARED/$made ]] || continue
      mode=$(stat -c %a "$SHARED/$made")
      [[ $mode == 600 ]] || fail "another user's $name: the run's $made has mode $mode"
    done
    [[ $name == QUENDRAL.TXT || ! -e $SHARED/QUENDRAL.TXT ]] ||
      fail "another user's $name: a report was written"
    [[ ! -e $SHARED/QUENDRAL.TXT.partial ]] || fail "another user's $name: a partial report is left"
  done

  # Once the other user's file is gone, the same run completes there.
  rm "$SHARED/QUENDRAL.TXT"
  run_in "$SHARED" $AS_USER
  expect_complete "$SHARED" "the sticky folder without another user's file"
fi

echo "PASS"
