#!/usr/bin/env bash
# Draws the README's pictures from real runs on the example lists:
# docs/form.png, the form with both names typed, and docs/report.png, the
# first rows of the report of -x as the program writes it to a terminal.
# With --check it draws them likewise and fails when a picture in docs/
# differs (the report's date row left out).
#
#   tools/pictures.sh QUENDRAL [--check]
set -euo pipefail
quendral=$(realpath "$1")
mode=--png
[[ ${2:-} == --check ]] && mode=--check
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quendral-pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$root/examples/ALLFILES.TXT" "$root/examples/MYFILES.TXT" "$work/"
picture=$root/tools/screen_picture.py

"$picture" --dir "$work" --step "wait:Your files" --step 'keys:ALLFILES.TXT\r' \
  --step 'keys:MYFILES.TXT' --step wait:MYFILES.TXT "$mode" "$root/docs/form.png" -- "$quendral"
# The heading and the first entries (the summary line left out): as many
# lines as leave the last row for the prompt.
"$picture" --rows 24 --dir "$work" --ignore-row 2 "$mode" "$root/docs/report.png" -- \
  sh -c "$(printf '%q' "$quendral") -x -o - ALLFILES.TXT MYFILES.TXT 2>/dev/null | head -n 23"
