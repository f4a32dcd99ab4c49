# A terminal that cannot address the cursor gets plain lines: whole runs on
# a pseudo-terminal with TERM=dumb, TERM unset, a terminfo entry without
# cursor addressing and TERM=vt52 (not ANSI), and a missing name answered Y
# then N; with -o - on the terminal, the prompts and the report shown as
# text; see line_mode.py.
set -euo pipefail

QUENDRAL=$(realpath "$1")
SOURCE_DIR=$(realpath "$2")
command -v tic >/dev/null || {
  echo "FAIL: the line mode test needs tic (ncurses-bin)" >&2
  exit 1
}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quendral-lines.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/run" "$WORK/terminfo"
cp "$SOURCE_DIR"/examples/ALLFILES.TXT "$SOURCE_DIR"/examples/MYFILES.TXT "$WORK/run"/
# A printing terminal: it has a bell, a carriage return and a line feed,
# and no way to move the cursor to a cell.
printf 'nocup|a terminal without cursor addressing,\n\tam, cols#80, lines#24,\n\tbel=^G, cr=\\r, cud1=\\n, ind=\\n,\n' \
  >"$WORK/nocup.ti"
tic -o "$WORK/terminfo" "$WORK/nocup.ti"

/usr/bin/python3 "$SOURCE_DIR/tests/e2e/line_mode.py" "$QUENDRAL" "$WORK/run" "$WORK/terminfo"
