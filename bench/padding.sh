#!/usr/bin/env bash
# A list padded with 64 MiB of NUL bytes costs what one padded with 64 MiB
# of blanks does: NULs are dropped wherever they stand, a run of them in
# one step. The padding stands between two lines, inside a line and after
# a lone CR (where a LF may still pair with it); each is timed against the
# same padding of blanks, and the report with NULs must be the one without
# padding.
#
#   bench/padding.sh [BUILD_DIR] [MIB]        # default: build 64
#
# Prints one row per place: the seconds (median of 3) with blanks and with
# NULs, and their ratio. Fails when a report with NULs differs from the
# one without padding.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
quendral=$(realpath "${1:-build}")/quendral
mib=${2:-64}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir"/tests/data/BBS.LST "$source_dir"/tests/data/MY.LST "$work"/
cd "$work"
# The heading names the list and is left out.
"$quendral" -o - BBS.LST MY.LST </dev/null 2>/dev/null | tail -n +6 >plain.report

# PLACE: between (after a CR LF), inside (in a line's text), after-cr.
make_list() { # PLACE FILL OUT
  python3 - "$1" "$2" "$3" "$mib" <<'PY'
import sys
place, fill, out, mib = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
lines = open("MY.LST", "rb").read().split(b"\r\n")
half = len(lines) // 2
pad = (b"\0" if fill == "nul" else b" ") * (mib << 20)
head, tail = b"\r\n".join(lines[:half]), b"\r\n".join(lines[half:])
if place == "between":
    body = head + b"\r\n" + pad + tail
elif place == "inside":  # after the 70 bytes a record keeps, so blanks change nothing
    body = head + b"\r\n" + lines[half].ljust(70) + pad + b"\r\n" + b"\r\n".join(lines[half + 1:])
else:
    body = head + b"\r" + pad + b"\n" + tail
open(out, "wb").write(body)
PY
}

seconds() { # LIST
  local times=() t0 t1
  for _ in 1 2 3; do
    t0=${EPOCHREALTIME/./}
    "$quendral" -o - BBS.LST "$1" </dev/null 2>/dev/null | tail -n +6 >run.report
    t1=${EPOCHREALTIME/./}
    [[ $1 != NULS.LST ]] || cmp -s run.report plain.report ||
      { echo "padding: the report with NULs ($place) differs" >&2; exit 1; }
    times+=($((t1 - t0)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}

printf '%-8s %10s %10s %7s\n' place blanks_s nuls_s ratio
for place in between inside after-cr; do
  make_list "$place" blank BLANKS.LST
  make_list "$place" nul NULS.LST
  b=$(seconds BLANKS.LST)
  n=$(seconds NULS.LST)
  awk -v p="$place" -v b="$b" -v n="$n" 'BEGIN { printf "%-8s %10.3f %10.3f %7.2f\n", p, b / 1e6, n / 1e6, n / b }'
done
