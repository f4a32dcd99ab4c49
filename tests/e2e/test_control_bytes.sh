# Names that hold control bytes (an escape sequence that sets the window's
# title, one that clears the screen, a newline) reach standard output,
# standard error and the report's heading escaped, never raw: the summary
# line of a run in such a folder, "Unable to access file(s)" for such a
# name, a usage error for such an option, and the heading of a report on
# lists so named.
source "$(dirname "$0")/lib.sh"

DATA=$SOURCE_DIR/tests/data
TITLE=$'\e]0;owned\a'
CLEAR=$'\e[2J'
C1=$'\xc2\x9b2J' # CSI as one UTF-8 character

# No byte below 32 but LF (the line end) or DEL, and no UTF-8 C1 control.
expect_no_controls() { # FILE DESCRIPTION
  if LC_ALL=C grep -qP '[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]' "$1"; then
    fail "$2: raw control bytes in $(basename "$1"): $(od -c "$1" | head -5)"
  fi
}

run_in() { # DIR ARGS...
  local dir=$1
  shift
  STATUS=0
  (cd "$dir" && timeout 60 "$QUENDRAL" "$@" </dev/null >"$PANE/out" 2>"$PANE/err") || STATUS=$?
}

# --- the folder's name in the summary line ------------------------------------
folder="$WORK/lists $TITLE$CLEAR
and a second line $C1"
mkdir "$folder"
cp "$DATA"/BBS.LST "$DATA"/MY.LST "$folder"/
run_in "$folder" BBS.LST MY.LST
((STATUS == 0)) || fail "a folder with control bytes: status $STATUS: $(cat "$PANE/err")"
expect_no_controls "$PANE/out" "the summary line"
[[ $(wc -l <"$PANE/out") == 1 ]] || fail "the summary line is split: $(cat "$PANE/out")"
grep -qF 'lists \e]0;owned\x07\e[2J\nand a second line \xC2\x9B2J/QUENDRAL.TXT' "$PANE/out" ||
  fail "the summary line: '$(cat "$PANE/out")'"

# --- a missing name and an unknown option on standard error -------------------
missing="NO${TITLE}SUCH
FILE.TXT"
run_in "$folder" BBS.LST "$missing"
((STATUS == 1)) || fail "a missing name: status $STATUS"
expect_no_controls "$PANE/err" "a missing name"
[[ $(cat "$PANE/err") == 'Unable to access file(s): NO\e]0;owned\x07SUCH\nFILE.TXT' ]] ||
  fail "a missing name: standard error '$(cat "$PANE/err")'"

run_in "$folder" "--x$CLEAR"
((STATUS == 2)) || fail "an unknown option: status $STATUS"
expect_no_controls "$PANE/err" "an unknown option"
grep -qF "unknown option '--x\\e[2J'" "$PANE/err" || fail "an unknown option: '$(cat "$PANE/err")'"

# --- list names in the report's heading ----------------------------------------
mine="MY
LIST${TITLE}.TXT"
cp "$DATA"/MY.LST "$folder/$mine"
cp "$DATA"/BBS.LST "$folder/BBS${CLEAR}.LST"
run_in "$folder" "BBS${CLEAR}.LST" "$mine"
((STATUS == 0)) || fail "lists with control bytes: status $STATUS: $(cat "$PANE/err")"
expect_no_controls "$PANE/out" "the summary line of lists with control bytes"
report="$folder/QUENDRAL.TXT"
heading=$(report_heading 'MY\nLIST\e]0;OWNED\x07.TXT' 'BBS\e[2J.LST')
[[ $(head -c ${#heading} "$report" | undated_report /dev/stdin) == "$heading" ]] ||
  fail "the heading: '$(head -6 "$report" | od -c | head)'"
# The reported lines are the ones the plain names give.
cmp -s <(tail -n +7 "$report") <(tail -n +7 "$DATA/small_expected.txt") ||
  fail "lists with control bytes: the reported lines differ"
expect_no_work_files "$folder" "lists with control bytes"

echo "PASS"
