#!/usr/bin/env bash
# Benchmark: QUENDRAL against the tools a user would script for the same job
# (an awk program with a key array and a stable sort; LC_ALL=C sort with
# join -v), on generated list pairs. Checks that all three produce the same
# report lines, prints wall time and peak memory, and writes bench/RESULTS.md.
#
#   bench/run.sh [BUILD_DIR] [SIZES...]     default: build 100000 1000000 10000000
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(100000 1000000 10000000)
quendral=$(cd "$build" && pwd)/quendral
[ -x "$quendral" ] || { echo "no quendral binary in $build" >&2; exit 1; }
work=${BENCH_DIR:-$(mktemp -d /tmp/quendral-bench.XXXXXX)}
mkdir -p "$work"
export LC_ALL=C
results=()

# Runs a command, prints "seconds peak_kib".
measure() {
  /usr/bin/time -o time.out -f '%e %M' "$@" >/dev/null 2>&1
  tail -1 time.out
}

awk_tool() {
  awk -v RS='\r\n' -f "$here/keys.awk" -f "$here/awk_diff.awk" bbs.txt my.txt |
    sort -s -t $'\001' -k1,1 | cut -d $'\001' -f2- >awk.out
}

sort_join_tool() {
  awk -v RS='\r\n' -f "$here/keys.awk" -f "$here/bbs_keys.awk" bbs.txt |
    sort -u >bbs.keys
  awk -v RS='\r\n' -f "$here/keys.awk" -f "$here/my_keyed.awk" my.txt |
    sort -t $'\001' -k1,1 -k2,2 >my.sorted
  join -t $'\001' -v 1 -1 1 -2 1 my.sorted bbs.keys | cut -d $'\001' -f3- >join.out
}

quendral_tool() {
  printf 'BBS.TXT\nMY.TXT\n' | "$quendral"
}

# QUENDRAL.TXT without its seven heading lines, one report line per line.
report_lines() {
  tail -c +3 QUENDRAL.TXT | awk -v RS='\r\n' 'NR > 5'
}

copy_lists() { cat bbs.txt my.txt >copy.out; }

export -f awk_tool sort_join_tool quendral_tool copy_lists
export here quendral

for n in "${sizes[@]}"; do
  dir=$work/$n
  mkdir -p "$dir"
  cd "$dir"
  [ -s bbs.txt ] || python3 "$here/gen_lists.py" "$n" 1 "$dir" >/dev/null
  read -r q_time q_mem < <(measure bash -c quendral_tool)
  read -r a_time a_mem < <(measure bash -c awk_tool)
  read -r j_time j_mem < <(measure bash -c sort_join_tool)
  read -r c_time _ < <(measure bash -c copy_lists)
  report_lines >quendral.out
  cmp -s quendral.out awk.out || { echo "awk output differs from QUENDRAL at $n" >&2; exit 1; }
  cmp -s quendral.out join.out || { echo "sort/join output differs from QUENDRAL at $n" >&2; exit 1; }
  lines=$(wc -l <quendral.out)
  rm -f copy.out bbs.keys my.sorted
  faster=$(awk -v a="$a_time" -v j="$j_time" 'BEGIN { print (a < j ? a : j) }')
  row=$(awk -v n="$n" -v q="$q_time" -v qm="$q_mem" -v a="$a_time" -v am="$a_mem" \
    -v j="$j_time" -v jm="$j_mem" -v c="$c_time" -v f="$faster" -v l="$lines" 'BEGIN {
      printf "| %d | %d | %.2f | %.0f | %.2f | %.0f | %.2f | %.0f | %.2f | %.1fx | %.1fx | %.1fx |",
        n, l, q, qm / 1024, a, am / 1024, j, jm / 1024, c,
        (q > 0 ? a / q : 0), (q > 0 ? j / q : 0), (c > 0 ? q / c : 0) }')
  echo "$row"
  results+=("$row")
done

{
  echo "# Benchmark results"
  echo
  echo "Made by \`bench/run.sh\` on $(date -u +%Y-%m-%d), $(nproc) cores,"
  echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')."
  echo "Lists from \`bench/gen_lists.py N 1\` (CR LF, continuation lines, 80% shared names)."
  echo "Times are wall seconds, memory is peak resident MiB. Every tool's report lines"
  echo "were checked equal to QUENDRAL's. awk is $(readlink -f "$(command -v awk)" | xargs basename)."
  echo
  echo "| lines per list | reported | QUENDRAL s | MiB | awk s | MiB | sort+join s | MiB | copy s | awk/QUENDRAL | sort+join/QUENDRAL | QUENDRAL/copy |"
  echo "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
  printf '%s\n' "${results[@]}"
} >"$here/RESULTS.md"
echo "wrote $here/RESULTS.md"
