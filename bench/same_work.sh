#!/usr/bin/env bash
# Checks that two builds of QUENDRAL do the same work on a pair of lists:
#
#   bench/same_work.sh OLD_BINARY NEW_BINARY DIR
#
# DIR holds bbs.txt and my.txt (as bench/gen_lists.py writes them). Each
# binary runs once with the report made impossible (a folder stands in
# its place, the retry answered N), which leaves the five work files
# behind, and once normally; the work files and the reports of the two
# must be equal byte for byte. Work goes to a temporary folder; the lists
# are linked, not copied.
set -euo pipefail
(($# == 3)) || { echo "usage: $0 OLD_BINARY NEW_BINARY DIR" >&2; exit 2; }
old=$(realpath "$1") new=$(realpath "$2") lists=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/quendral-same.XXXXXX")
trap 'rm -rf "$work"' EXIT

run() { # BINARY FOLDER KEYS
  (cd "$2" && printf "$3" | "$1" >/dev/null 2>&1) || true
}

for side in old new; do
  mkdir "$work/$side"
  ln -s "$lists/bbs.txt" "$lists/my.txt" "$work/$side/"
  mkdir "$work/$side/QUENDRAL.TXT"
done
run "$old" "$work/old" 'BBS.TXT\nMY.TXT\nN'
run "$new" "$work/new" 'BBS.TXT\nMY.TXT\nN'
for file in TEMPSTRU.DBF TEMP1.DBF TEMP2.DBF TEMP1.NTX TEMP2.NTX; do
  [[ -f $work/old/$file ]] || { echo "the old binary left no $file" >&2; exit 1; }
  cmp "$work/old/$file" "$work/new/$file" || exit 1
done
for side in old new; do
  rm -r "$work/$side"/TEMP* "$work/$side/QUENDRAL.TXT"
done
run "$old" "$work/old" 'BBS.TXT\nMY.TXT\n'
run "$new" "$work/new" 'BBS.TXT\nMY.TXT\n'
cmp "$work/old/QUENDRAL.TXT" "$work/new/QUENDRAL.TXT" || exit 1
echo "the same five work files and the same report"
