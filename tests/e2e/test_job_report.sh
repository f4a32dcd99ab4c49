#!/usr/bin/env bash
# Whole runs through a pipe: the report of a small hand-made pair and of two
# real lists, byte for byte; the work files left by a stopped run, read with
# an independent table reader; the retry question for a report file that
# cannot be created, answered N and (through a FIFO) Y after the repair.
#
#   bash test_job_report.sh <quendral-binary> <source-dir>
source "$(dirname "$0")/lib.sh"

quendral=$QUENDRAL
data=$SOURCE_DIR/tests/data
work=$WORK
trap '' PIPE # a program that ended early must not end the script with it

# A fresh directory holding copies of the named files from tests/data.
fresh_dir() {
  local dir="$work/$1"
  shift
  mkdir -p "$dir"
  for file in "$@"; do cp "$data/$file" "$dir/"; done
  chmod u+w "$dir"/*
  echo "$dir"
}

# Compares the run's report in $1 with tests/data/$2 and checks that only
# the files in the rest of the arguments (and the report) are left.
check_report() {
  local dir=$1 expected=$2
  shift 2
  # The date stands in bytes 62 to 69, after two line ends and 57 characters.
  local stamp
  stamp=$(head -c 69 "$dir/QUENDRAL.TXT" | tail -c 8) || true
  [ "$stamp" = "$(date +%m/%d/%y)" ] || fail "$dir/QUENDRAL.TXT: date '$stamp'"
  if ! undated_report "$dir/QUENDRAL.TXT" | cmp -s - "$data/$expected"; then
    undated_report "$dir/QUENDRAL.TXT" | cmp - "$data/$expected" | head -3 >&2 || true
    fail "$dir/QUENDRAL.TXT differs from $expected"
  fi
  local left wanted
  left=$(cd "$dir" && ls -A | sort | tr '\n' ' ')
  wanted=$(printf '%s\n' "$@" QUENDRAL.TXT | sort | tr '\n' ' ')
  [ "$left" = "$wanted" ] || fail "files left in $dir: '$left', expected '$wanted'"
}

# --- the small pair: names typed with Enter after each ---------------------
dir=$(fresh_dir small BBS.LST MY.LST)
status=0
(cd "$dir" && printf 'bbs.lst\rmy.lst\r' | "$quendral" >/dev/null 2>"$work/small.err") || status=$?
[ "$status" -eq 0 ] || fail "small pair: exit status $status"
[ ! -s "$work/small.err" ] || fail "small pair: stderr: $(cat "$work/small.err")"
check_report "$dir" small_expected.txt BBS.LST MY.LST

# --- two real lists, each name ended by Enter ---------------------------------
dir=$(fresh_dir real BEEHIV94.LST BEEHIV92.LST)
status=0
(cd "$dir" && printf 'BEEHIV94.LST\rBEEHIV92.LST\r' | "$quendral" >/dev/null 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "real pair: exit status $status"
check_report "$dir" beehive_expected.txt BEEHIV94.LST BEEHIV92.LST

# --- a report that cannot be created, answered N -----------------------------
dir=$(fresh_dir stopped BBS.LST MY.LST)
mkdir "$dir/QUENDRAL.TXT"
status=0
(cd "$dir" && printf 'BBS.LST\rMY.LST\rN' | "$quendral" >/dev/null 2>"$work/stopped.err") || status=$?
[ "$status" -eq 1 ] || fail "report directory: exit status $status, expected 1"
grep -q '^WriteReport([0-9]*)  open error QUENDRAL.TXT: Is a directory (21)  Retry? (Y/N)$' "$work/stopped.err" ||
  fail "report directory: stderr was '$(cat "$work/stopped.err")'"
for file in TEMPSTRU.DBF TEMP1.DBF TEMP2.DBF TEMP1.NTX TEMP2.NTX; do
  [ -f "$dir/$file" ] || fail "stopped run: $file missing"
done

# The tables it leaves open with an ordinary table-file reader.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
if ! "$python" -c 'import dbfread' 2>/dev/null; then
  fail "python3-dbfread is not installed (apt-get install -y python3-dbfread)"
else
  (cd "$dir" && "$python" - <<'EOF') || fail "tables as an ordinary reader sees them"
import dbfread, sys

def table(name):
    return dbfread.DBF(name, encoding="cp437", char_decode_errors="strict")

def check(ok, what):
    if not ok:
        print("dbfread:", what, file=sys.stderr)
        sys.exit(1)

stru = table("TEMPSTRU.DBF")
check([(f.name, f.type, f.length, f.decimal_count) for f in stru.fields] ==
      [("FIELD_NAME", "C", 10, 0), ("FIELD_TYPE", "C", 1, 0),
       ("FIELD_LEN", "N", 3, 0), ("FIELD_DEC", "N", 3, 0)], "TEMPSTRU fields")
check([dict(r) for r in stru] ==
      [{"FIELD_NAME": "INPLINE", "FIELD_TYPE": "C", "FIELD_LEN": 70, "FIELD_DEC": 0},
       {"FIELD_NAME": "KEY", "FIELD_TYPE": "C", "FIELD_LEN": 12, "FIELD_DEC": 0}],
      "TEMPSTRU records")

for name, lines in (("TEMP1.DBF", "BBS.LST"), ("TEMP2.DBF", "MY.LST")):
    t = table(name)
    check([(f.name, f.type, f.length) for f in t.fields] ==
          [("INPLINE", "C", 70), ("KEY", "C", 12)], name + " fields")
    text = open(lines, "rb").read().split(b"\x1a")[0].decode("cp437")
    expected = [l for l in text.split("\r\n")]
    if expected[-1] == "":
        expected.pop()
    records = list(t)
    check(len(records) == len(expected), name + " record count")
    for record, line in zip(records, expected):
        # The reader drops trailing blanks; the key pass took leading ones.
        check(record["INPLINE"] == line.strip(" ")[:70].rstrip(" "), name + " line " + line)

keys = [r["KEY"] for r in table("TEMP2.DBF")]
check(keys[:6] == ["ZETA", "ALPHA", "BETA", "INDENT", "\u2502", ""], "TEMP2 keys")
EOF
fi

# --- a symbolic link in place of the report is not written through -------------
dir=$(fresh_dir linked BBS.LST MY.LST)
echo keep >"$dir/TARGET"
ln -s TARGET "$dir/QUENDRAL.TXT"
status=0
(cd "$dir" && printf 'BBS.LST\rMY.LST\r' | "$quendral" >/dev/null 2>"$work/linked.err") || status=$?
[ "$status" -eq 1 ] || fail "report link: exit status $status, expected 1"
[ "$(cat "$dir/TARGET")" = keep ] || fail "report link: the target was written"
grep -q 'open error QUENDRAL.TXT: Too many levels of symbolic links (40)  Retry? (Y/N)' "$work/linked.err" ||
  fail "report link: stderr was '$(cat "$work/linked.err")'"

# --- Y after the cause is removed: the run goes on ------------------------------
dir=$(fresh_dir retried BBS.LST MY.LST)
mkdir "$dir/QUENDRAL.TXT"
mkfifo "$work/keys"
(cd "$dir" && "$quendral" <"$work/keys" >/dev/null 2>"$work/retried.err") &
pid=$!
exec 3>"$work/keys"
printf 'BBS.LST\rMY.LST\r' >&3
for _ in $(seq 1 400); do
  grep -q 'Retry? (Y/N)' "$work/retried.err" && break
  sleep 0.05
done
grep -q 'Retry? (Y/N)' "$work/retried.err" || fail "retry: the question never came"
rmdir "$dir/QUENDRAL.TXT"
printf 'Y' >&3
exec 3>&-
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "retry: exit status $status"
check_report "$dir" small_expected.txt BBS.LST MY.LST

echo "PASS"
