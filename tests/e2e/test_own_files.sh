# The program's own files, through a pipe: the work files and the report
# go by their exact upper-case names and never touch a user's file of
# another case; a list that is one of them is refused before anything is
# written; a FIFO, socket or device under one of their names is an open error, not
# a hang; a umask of 222 does not stop a run; the default extension looks
# at the last part of a name only.
source "$(dirname "$0")/lib.sh"

DATA=$SOURCE_DIR/tests/data
OWN_FILES=(TEMPSTRU.DBF TEMP1.DBF TEMP2.DBF TEMP1.NTX TEMP2.NTX QUENDRAL.TXT)

fresh_folder() {
  chmod -R u+rwX "$WORK"
  find "$WORK" -mindepth 1 -delete
  cp "$DATA"/BBS.LST "$DATA"/MY.LST "$WORK"/
}

# Runs the program in DIR with the two names typed, under the optional
# PREFIX words; sets STATUS and leaves stderr in $PANE/err. A run that
# hangs is stopped after 20 seconds and fails the test.
run_in() { # DIR BBSFILE MYFILE [PREFIX...]
  local dir=$1 input
  input=$(printf '%s\r%s\r' "$2" "$3")
  shift 3
  STATUS=0
  (cd "$dir" && printf '%s' "$input" | timeout 20 "$@" "$QUENDRAL" >/dev/null 2>"$PANE/err") ||
    STATUS=$?
  ((STATUS != 124)) || fail "the run in $dir hung"
}

listing() { (cd "$1" && ls -A | sort | tr '\n' ' '); }

# --- lower-case files of the user's are not the program's -------------------
fresh_folder
for name in "${OWN_FILES[@]}"; do echo "the user's own ${name,,}" >"$WORK/${name,,}"; done
sums=$(cd "$WORK" && sha256sum -- *)
run_in "$WORK" BBS.LST MY.LST
((STATUS == 0)) || fail "lower-case own names: status $STATUS: $(cat "$PANE/err")"
(cd "$WORK" && sha256sum --quiet -c <(echo "$sums")) || fail "lower-case own names: a user's file changed"
cmp -s <(undated_report "$WORK/QUENDRAL.TXT") "$DATA/small_expected.txt" ||
  fail "lower-case own names: QUENDRAL.TXT is not the report"
expect_no_work_files "$WORK" "lower-case own names"

# --- lists named like work files in lower case, typed in the form ----------
# The form raises the letters; each name is found as the list on disk when
# it is checked, and that list is compared, not the work file of the same
# name but for case that the run makes afterwards.
fresh_folder
perl -e 'printf "F%02d.ZIP  on the board\r\n", $_ for 1 .. 10' >"$WORK/temp1.dbf"
perl -e 'printf "F%02d.ZIP  the user has it\r\n", $_ for 1 .. 20' >"$WORK/temp2.dbf"
summary=$(cd "$WORK" && printf 'temp1.dbf\rtemp2.dbf\r' | timeout 20 "$QUENDRAL" 2>"$PANE/err") ||
  fail "temp2.dbf typed: status $?: $(cat "$PANE/err")"
[[ $summary == "10 of 20 lines of your list reported in $WORK/QUENDRAL.TXT" ]] ||
  fail "temp2.dbf typed: the summary says '$summary'"
[[ $(grep -c 'the user has it' "$WORK/QUENDRAL.TXT") == 10 ]] ||
  fail "temp2.dbf typed: the report is not the ten lines only temp2.dbf has"
expect_no_work_files "$WORK" "temp2.dbf typed"

# --- a list that is a work file or the report is kept and refused -----------
# CASE: the file made beside the lists, and the two names typed; the list
# named second in the message is the one refused.
refused_cases=()
for name in "${OWN_FILES[@]}"; do
  refused_cases+=("cp:$name|$name|MY.LST|$name" "cp:$name|BBS.LST|$name|$name")
done
refused_cases+=("ln:TEMP1.DBF|BBS.LST|MY.LST|TEMP1.DBF" "ln:QUENDRAL.TXT|MY.LST|BBS.LST|QUENDRAL.TXT")
# A stopped run's unfinished report is removed before the import: a list of
# that name would be lost unread.
refused_cases+=("cp:QUENDRAL.TXT.partial|BBS.LST|QUENDRAL.TXT.partial|QUENDRAL.TXT.partial"
  "cp:QUENDRAL.TXT.partial|QUENDRAL.TXT.partial|MY.LST|QUENDRAL.TXT.partial")
for case in "${refused_cases[@]}"; do
  IFS='|' read -r make bbs my own <<<"$case"
  fresh_folder
  if [[ $make == cp:* ]]; then
    cp "$WORK/MY.LST" "$WORK/$own"
    list=$own
  else # a hard link to the user's list: the same file under the own name
    list=$([[ $bbs == BBS.LST ]] && echo "$my" || echo "$bbs")
    ln "$WORK/$list" "$WORK/$own"
  fi
  before=$(listing "$WORK")
  sums=$(cd "$WORK" && sha256sum -- *)
  run_in "$WORK" "$bbs" "$my"
  ((STATUS == 1)) || fail "list as $own ($case): status $STATUS"
  case $own in
    QUENDRAL.TXT) kind="the report" ;;
    QUENDRAL.TXT.partial) kind="the unfinished report" ;;
    *) kind="the work file" ;;
  esac
  grep -qxF "$list is the same file as $kind $own" "$PANE/err" ||
    fail "list as $own ($case): stderr '$(cat "$PANE/err")'"
  [[ $(listing "$WORK") == "$before" ]] || fail "list as $own ($case): files now $(listing "$WORK")"
  (cd "$WORK" && sha256sum --quiet -c <(echo "$sums")) || fail "list as $own ($case): a file changed"
done

# A list compared with itself is no clash: nothing is reported.
fresh_folder
run_in "$WORK" BBS.LST BBS.LST
((STATUS == 0)) || fail "a list with itself: status $STATUS: $(cat "$PANE/err")"
grep -q 'Listing of files in BBS.LST that are not included in BBS.LST' "$WORK/QUENDRAL.TXT" ||
  fail "a list with itself: no report"

# --- a FIFO, socket or device in the place of an own file --------------------
make_special() { # KIND PATH
  case $1 in
    fifo) mkfifo "$2" ;;
    socket) python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$2" ;;
    device) mknod "$2" c 1 3 2>/dev/null ;; # /dev/null's numbers
  esac
}
kinds=(fifo socket)
if make_special device "$PANE/device"; then kinds+=(device); else echo "SKIP: a device (no mknod)"; fi
for kind in "${kinds[@]}"; do
  for name in "${OWN_FILES[@]}"; do
    fresh_folder
    make_special "$kind" "$WORK/$name"
    run_in "$WORK" BBS.LST MY.LST
    ((STATUS == 1)) || fail "$kind as $name: status $STATUS"
    grep -qE "^[A-Za-z]+\([0-9]+\)  open error $name: not a regular file  Retry\? \(Y/N\)$" \
      "$PANE/err" || fail "$kind as $name: stderr '$(cat "$PANE/err")'"
    [[ -p $WORK/$name || -S $WORK/$name || -c $WORK/$name ]] || fail "$kind as $name: it is gone"
    [[ ! -e $WORK/QUENDRAL.TXT.partial ]] || fail "$kind as $name: a partial report is left"
  done
done

# --- umask 222: each work file is created writable by the run ---------------
# (Root may write any file, so this needs a user of no privilege.)
if AS_USER=$(unprivileged_prefix); then
  fresh_folder
  give_to_unprivileged "$WORK"
  run_in "$WORK" BBS.LST MY.LST $AS_USER sh -c 'umask 222 && exec "$0"'
  ((STATUS == 0)) || fail "umask 222: status $STATUS: $(cat "$PANE/err")"
  cmp -s <(undated_report "$WORK/QUENDRAL.TXT") "$DATA/small_expected.txt" ||
    fail "umask 222: QUENDRAL.TXT is not the report"
  expect_no_work_files "$WORK" "umask 222"
else
  echo "SKIP: umask 222 (no unprivileged user to run as)"
fi

# --- the default extension goes by the last part of the name ----------------
# In a folder below the lists, ..\BBSFILE names ../BBSFILE, never
# ../BBSFILE.TXT, which holds another list.
fresh_folder
mkdir "$WORK/sub" "$WORK/ref"
mv "$WORK/BBS.LST" "$WORK/BBSFILE"
cp "$WORK/MY.LST" "$WORK/BBSFILE.TXT"
run_in "$WORK/sub" '..\bbsfile' '..\my.lst'
((STATUS == 0)) || fail "..\\bbsfile: status $STATUS: $(cat "$PANE/err")"
run_in "$WORK/ref" '..\bbsfile.' '..\my.lst'
((STATUS == 0)) || fail "..\\bbsfile.: status $STATUS: $(cat "$PANE/err")"
cmp -s "$WORK/sub/QUENDRAL.TXT" "$WORK/ref/QUENDRAL.TXT" ||
  fail "..\\bbsfile imported another file than ..\\bbsfile."
grep -q 'Listing of files in ..\\MY.LST that are not included in ..\\BBSFILE.' "$WORK/sub/QUENDRAL.TXT" ||
  fail "..\\bbsfile: heading '$(sed -n 5p "$WORK/sub/QUENDRAL.TXT")'"
# Without ../BBSFILE the name is not found, though ../BBSFILE.TXT exists.
rm "$WORK/BBSFILE" "$WORK/sub/QUENDRAL.TXT"
run_in "$WORK/sub" '..\bbsfile' '..\my.lst'
[[ ! -e $WORK/sub/QUENDRAL.TXT ]] || fail "..\\bbsfile without ../BBSFILE: a report was written"

echo "PASS"
