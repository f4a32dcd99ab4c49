# Every byte the program sends, through a terminal emulator on a
# pseudo-terminal that the test reads itself: see every_frame.py (each
# phase message on the screen before its work, the bars, the cursor). Two lists
# large enough that each key pass draws many frames.
set -euo pipefail

QUENDRAL=$(realpath "$1")
SOURCE_DIR=$(realpath "$2")
PYTHON=/usr/bin/python3 # the interpreter Debian's python3-pyte belongs to
"$PYTHON" -c 'import pyte' 2>/dev/null || {
  echo "FAIL: the frame test needs python3-pyte" >&2
  exit 1
}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quendral-frames.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
awk 'BEGIN { for (i = 0; i < 400000; i++)
  printf "F%07d.ZIP   %6d  01-02-93  A file of the board\r\n", i, i % 99991 }' >"$WORK/BIG1.TXT"
awk 'BEGIN { for (i = 0; i < 400000; i++)
  printf "%s%07d.ARC   %6d  03-04-94  One of mine\r\n", i % 3 ? "F" : "G", i, i }' >"$WORK/BIG2.TXT"

"$PYTHON" "$SOURCE_DIR/tests/e2e/every_frame.py" "$QUENDRAL" "$WORK"
