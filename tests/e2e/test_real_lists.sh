# Each real list of tests/data against a list of its true names, found by
# a reader of that list's own layout (bench/entry_rule.py): under -x, both
# ways and both directions, nothing is reported, so every entry is taken
# under its right name and nothing else is.
source "$(dirname "$0")/lib.sh"

DATA=$SOURCE_DIR/tests/data
python=/usr/bin/python3
[[ -x $python ]] || python=python3
cd "$WORK"

# true_names LIST: one `NAME  1234  01-01-80` line a true entry, CR LF.
true_names() {
  "$python" - "$SOURCE_DIR/bench" "$DATA" "$1" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import entry_rule
readers = dict(entry_rule.LISTS)
text = entry_rule.lines(os.path.join(sys.argv[2], sys.argv[3]))
truth = readers[sys.argv[3]](text)
if isinstance(truth, list):  # several names a line: the names themselves
    names = truth
elif isinstance(truth, dict):
    names = truth.values()
else:
    names = entry_rule.named(text, truth).values()
sys.stdout.buffer.write(b"".join(name + b"  1234  01-01-80\r\n" for name in names))
PY
}

# summary_of ARGS...: the summary line of a run with these arguments.
summary_of() {
  timeout 90 "$QUENDRAL" "$@" </dev/null 2>stderr || fail "$*: exit status $?"
  [[ ! -s stderr ]] || fail "$*: standard error was '$(cat stderr)'"
}

lists=(CPMCD94.TXT BEEHIV94.LST BEEHIV92.LST GENIE89.LST BFDSLIST.TXT BFDSOWN.BBS ZN3UPPCB.PCB
  ZN3UPBBS.BBS ZN3FOLD.OLD CDALLDIR.DIR CDWC30.TXT BEENEW94.LST CPMUGDIR.DIR SLK12LSR.TXT
  SLK12FL.TXT SHDFILES.BBS ZN12DIR.DIR)
for list in "${lists[@]}"; do
  cp "$DATA/$list" .
  true_names "$list" >TRUE.LST
  count=$(wc -l <TRUE.LST)
  for args in "-x $list TRUE.LST" "-x TRUE.LST $list" "-d -x $list TRUE.LST" "-d -x TRUE.LST $list"; do
    # shellcheck disable=SC2086
    summary=$(summary_of $args)
    [[ $summary == "0 of "* ]] || fail "$args: $summary ($count true names)"
  done
  rm -f "$list"
done

# Catalogue numbers, the names after them at no one column: the summary
# says why no entry was read, rather than compare the numbers.
printf '%s\r\n' "C01 -CATALOG.001 3k Contents" "C01  VOLUME1.DOC 3k Comments" \
  "C01.01   ASSIGN.ASM 8k I/O byte" "C01.02 CASDSK.ASM 2k Cassette" "C01.03      COPY.ASM 9k Copy" \
  "C88.44A    ZAP.COM 4k A patch" >CAT.LST
printf 'ASSIGN.ASM  1234  01-01-80\r\n' >TRUE.LST
summary=$(summary_of -x CAT.LST TRUE.LST)
[[ $summary == *"; no file entries read in CAT.LST: no name column found" ]] ||
  fail "CAT.LST: $summary"

echo "PASS"
