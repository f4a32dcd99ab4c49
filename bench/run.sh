#!/usr/bin/env bash
# Benchmark: QUENDRAL against the ways a skilled user would script the same
# job, on generated list pairs:
#
#   sort+join   LC_ALL=C; mawk makes each side's key prefix; both sides' key
#               and sort stages run at once (process substitution);
#               sort -s -t TAB -k1,1; join -v 1;
#   awk         a key array of the board's list in mawk, the user's missing
#               lines tagged with their key, then a stable sort on the key;
#   gawk        the same awk program under gawk, for comparison;
#   python      a set of the board's keys, then a stable sort (set_diff.py);
#   copy        cp of both lists: what any tool that writes its input once
#               must pay, the copy floor;
#   dd          dd of new files of exactly the sizes of the five work files
#               and the report QUENDRAL writes: the floor of its own bytes,
#               above the copy floor since its work files hold more.
#
# Every tool's report lines are checked equal to QUENDRAL's before any time
# is taken. Then the tools run in turn, RUNS rounds (at least 3; as many
# as there are tools balance the order, see round_order), and the
# medians of wall time and of peak resident memory are reported, with the
# ratio of QUENDRAL's time to the faster of sort+join and awk (the median's
# and the worst round's), and to each floor. Then QUENDRAL runs five times
# in a row, and the slowest of those over the fastest is its spread. Each
# size runs on all the CPUs the process may use and on two (taskset -c 0,1).
#
#   bench/run.sh [BUILD_DIR] [SIZES...]     default: build 1000000 10000000
#
# Environment: BENCH_DIR keeps the generated lists between runs (10 million
# lines take 1.6 GB); RUNS (default 3); CORES, the variants to run ("all 2");
# SLOW_FROM, the size from which gawk and python (minutes at 10 million
# lines) are left out, their columns then showing "-" (default: never).
#
# Two builds of QUENDRAL against each other: OLD_QUENDRAL names the other
# binary, which then runs as a tool of its own beside the build's (its
# report checked equal too); PEERS=none leaves the scripted tools out.
# The table then compares the two, and goes into RESULTS.md as the
# section "Old binary against new" (the rest of the file is kept).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(1000000 10000000)
runs=${RUNS:-3}
((runs >= 3)) || { echo "RUNS must be 3 or more" >&2; exit 1; }
read -r -a cores <<<"${CORES:-all 2}"
quendral=$(cd "$build" && pwd)/quendral
[ -x "$quendral" ] || { echo "no quendral binary in $build" >&2; exit 1; }

# mawk is a Debian package of its own.
if ! command -v mawk >/dev/null; then
  sudo=$( ((EUID == 0)) || echo sudo)
  $sudo apt-get install -y --no-install-recommends mawk
fi
for tool in mawk gawk python3 taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "the benchmark needs $tool" >&2; exit 1; }
done

work=${BENCH_DIR:-$(mktemp -d /tmp/quendral-bench.XXXXXX)}
mkdir -p "$work"
export LC_ALL=C
TAB=$'\t'

quendral_tool() { printf 'BBS.TXT\nMY.TXT\n' | "$quendral" >/dev/null; }
quendral_old_tool() { printf 'BBS.TXT\nMY.TXT\n' | "$quendral_old" >/dev/null; }

sort_join_tool() {
  join -t "$TAB" -v 1 \
    <(mawk -f "$here/keys.awk" -f "$here/my_keyed.awk" my.txt |
      sort -s -t "$TAB" -k1,1) \
    <(mawk -f "$here/keys.awk" -f "$here/bbs_keys.awk" bbs.txt |
      sort -s -t "$TAB" -k1,1) |
    cut -f2- >sort_join.out
}

key_array() { # AWK OUT
  "$1" -f "$here/keys.awk" -f "$here/awk_diff.awk" bbs.txt my.txt |
    sort -s -t "$TAB" -k1,1 | cut -f2- >"$2"
}
awk_tool() { key_array mawk awk.out; }
gawk_tool() { key_array gawk gawk.out; }
python_tool() { python3 "$here/set_diff.py" bbs.txt my.txt >python.out; }
copy_tool() { cp bbs.txt floor_bbs.out && cp my.txt floor_my.out; }
# One new file per size in floor_sizes, written as dd writes, 1 MiB at a
# time, all at once: QUENDRAL writes its tables and indexes on several
# threads, and on this machine a new page costs most of what a written
# byte does, paid by the thread that writes it.
dd_tool() {
  local i=0 bytes
  for bytes in $floor_sizes; do
    dd if=/dev/zero of=floor_$((i++)).out bs=1M count="$bytes" iflag=count_bytes status=none &
  done
  wait
}

# The sizes of the five work files (left behind by a run whose report
# cannot be made, a folder standing in its place, the retry answered N)
# and of the report.
work_sizes() {
  local dir
  dir=$(mktemp -d ./sizes.XXXXXX)
  ln -s ../bbs.txt ../my.txt "$dir/"
  mkdir "$dir/QUENDRAL.TXT"
  (cd "$dir" && printf 'BBS.TXT\nMY.TXT\nN' | $pin "$quendral" >/dev/null 2>&1) || true
  stat -c %s "$dir"/TEMPSTRU.DBF "$dir"/TEMP1.DBF "$dir"/TEMP2.DBF "$dir"/TEMP1.NTX "$dir"/TEMP2.NTX \
    QUENDRAL.TXT | tr '\n' ' '
  rm -r "$dir"
}

all_tools=(quendral sort_join awk gawk python copy dd)
quendral_old=""
if [[ -n ${OLD_QUENDRAL:-} ]]; then
  quendral_old=$(realpath "$OLD_QUENDRAL")
  [ -x "$quendral_old" ] || { echo "OLD_QUENDRAL is no binary: $OLD_QUENDRAL" >&2; exit 1; }
  all_tools=(quendral quendral_old sort_join awk gawk python copy dd)
  [[ ${PEERS:-} != none ]] || all_tools=(quendral quendral_old)
fi
export -f quendral_tool quendral_old_tool sort_join_tool key_array awk_tool gawk_tool python_tool copy_tool dd_tool
export here quendral quendral_old TAB floor_sizes=""

# QUENDRAL.TXT without its seven heading lines, one report line per line.
report_lines() { tail -c +3 QUENDRAL.TXT | mawk -v RS='\r\n' 'NR > 5'; }

# Runs tool $1 (with the taskset prefix in $pin); prints "seconds peak_kib".
# What the tools before it wrote is sent to the disk first, untimed: a tool
# that starts with gigabytes of another's pages still to write is held back
# by the system when it writes its own. The floors' files are erased right
# after their run, as QUENDRAL erases its work files at its end.
# Wall time is taken from the shell's clock to the millisecond (time's own
# is to the hundredth).
measure() {
  sync
  local start=$EPOCHREALTIME
  /usr/bin/time -o time.out -f '%M' $pin bash -c "$1_tool" >/dev/null 2>&1
  local end=$EPOCHREALTIME
  rm -f floor_*.out
  awk -v s="$start" -v e="$end" -v kib="$(tail -1 time.out)" 'BEGIN { printf "%.3f %s\n", e - s, kib }'
}

# Round R's order of the tools: row R of a balanced Latin square, so that
# over as many rounds as there are tools (an even number) each tool runs
# first once and follows each of the others once. On some machines what
# the tool before left behind changes a tool's time: on a virtual machine
# that hands freed memory back to its host, a tool that follows one which
# freed and rewrote gigabytes gets its new pages slowly.
round_order() { # R TOOLS...
  local r=$1 i s
  shift
  local n=$#
  local -a tools=("$@") order=()
  for ((i = 0; i < n; i++)); do
    if ((i == 0)); then
      s=0
    elif ((i % 2)); then
      s=$(((i + 1) / 2))
    else
      s=$((n - i / 2))
    fi
    order+=("${tools[$(((r + s) % n))]}")
  done
  echo "${order[@]}"
}

# The middle value; for an even count the mean of the two in the middle.
median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

rows=()
for n in "${sizes[@]}"; do
  dir=$work/$n
  mkdir -p "$dir"
  cd "$dir"
  [ -s bbs.txt ] || python3 "$here/gen_lists.py" "$n" 1 "$dir" >/dev/null
  tools=("${all_tools[@]}")
  [[ -z ${SLOW_FROM:-} ]] || ((n < SLOW_FROM)) || [[ -n $quendral_old ]] ||
    tools=(quendral sort_join awk copy dd)
  for c in "${cores[@]}"; do
    pin=""
    [[ $c == all ]] || pin="taskset -c 0-$((c - 1))"
    label=$c
    [[ $c != all ]] || label=$(nproc)
    # The check: every tool's report lines equal to QUENDRAL's.
    quendral_tool
    report_lines >quendral.out
    floor_sizes=$(work_sizes)
    for t in "${tools[@]}"; do
      [[ $t != quendral && $t != copy && $t != dd ]] || continue
      $pin bash -c "${t}_tool"
      [[ $t != quendral_old ]] || report_lines >quendral_old.out
      cmp -s quendral.out "$t.out" || { echo "$t's report differs from QUENDRAL's at $n" >&2; exit 1; }
    done
    declare -A times=() mems=() s_of=()
    worst=0
    for ((r = 1; r <= runs; r++)); do
      read -r -a order <<<"$(round_order $((r - 1)) "${tools[@]}")"
      for t in "${order[@]}"; do
        read -r s kib < <(measure "$t")
        s_of[$t]=$s
        times[$t]+="$s "
        mems[$t]+="$kib "
        if [[ $t == quendral || $t == quendral_old ]]; then
          report_lines >quendral.run
          out=quendral.run
        else
          out=$t.out
        fi
        [[ $t == copy || $t == dd ]] || cmp -s quendral.out "$out" ||
          { echo "$t's report differs from QUENDRAL's at $n, round $r" >&2; exit 1; }
      done
      # This round's ratio to the faster peer; the worst round is kept.
      worst=$(awk -v w="$worst" -v q="${s_of[quendral]:-0}" -v j="${s_of[sort_join]:-0}" -v a="${s_of[awk]:-0}" '
        BEGIN { f = (j > 0 && (a == 0 || j < a)) ? j : a; r = f > 0 ? q / f : 0; print (r > w ? r : w) }')
      echo "size $n, $label cores, round $r: ${times[quendral]}| ${times[quendral_old]:-}| ${times[sort_join]:-}| ${times[awk]:-}| ${times[copy]:-}| ${times[dd]:-}" >&2
    done
    if [[ -n $quendral_old ]]; then
      # shellcheck disable=SC2086
      row=$(awk -v n="$n" -v c="$label" -v pin="${pin:-none}" \
        -v ot="$(median ${times[quendral_old]})" -v nt="$(median ${times[quendral]})" \
        -v om="$(median ${mems[quendral_old]})" -v nm="$(median ${mems[quendral]})" \
        -v all_old="${times[quendral_old]}" -v all_new="${times[quendral]}" '
        BEGIN { printf "| %d | %s (`%s`) | %.3f | %d | %.3f | %d | %.3f | %.3f | %s | %s |", n, c, pin,
                ot, om / 1024, nt, nm / 1024, nt / ot, nm / om, all_old, all_new }')
      echo "$row"
      rows+=("$row")
      rm -f ./*.out quendral.run
      continue
    fi
    # Five runs in a row, nothing between them but the sync: the spread.
    five=()
    for ((r = 1; r <= 5; r++)); do
      read -r s kib < <(measure quendral)
      five+=("$s")
    done
    echo "size $n, $label cores, five in a row: ${five[*]}" >&2
    row="| $n | $label | $(wc -l <quendral.out)"
    declare -A med=()
    for t in "${all_tools[@]}"; do
      if [[ -z ${times[$t]:-} ]]; then
        row+=" | - | -"
        continue
      fi
      # shellcheck disable=SC2086
      med[$t]=$(median ${times[$t]})
      # shellcheck disable=SC2086
      mem=$(median ${mems[$t]})
      if [[ $t == copy || $t == dd ]]; then
        row+=" | ${med[$t]}"
      else
        row+=" | ${med[$t]} | $((${mem%.*} / 1024))"
      fi
    done
    row+=$(awk -v q="${med[quendral]}" -v j="${med[sort_join]}" -v a="${med[awk]}" -v c="${med[copy]}" \
      -v d="${med[dd]}" -v w="$worst" -v five="${five[*]}" '
      BEGIN {
        f = j < a ? j : a
        k = split(five, v, " "); lo = hi = v[1]
        for (i = 2; i <= k; i++) { if (v[i] < lo) lo = v[i]; if (v[i] > hi) hi = v[i] }
        printf " | %.3f | %.3f | %.2f | %.2f | %.2f |", (f > 0 ? q / f : 0), w,
          (c > 0 ? q / c : 0), (d > 0 ? q / d : 0), (lo > 0 ? hi / lo : 0)
      }')
    echo "$row"
    rows+=("$row")
    rm -f ./*.out quendral.run
  done
done

if [[ -n $quendral_old ]]; then
  section="## Old binary against new"
  results=$here/RESULTS.md
  kept=$( [[ -f $results ]] && awk -v s="$section" '$0 == s { skip = 1; next } skip && /^## / { skip = 0 } !skip' "$results")
  {
    printf '%s\n\n' "$kept"
    echo "$section"
    echo
    echo "Made by \`OLD_QUENDRAL=... bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'): old"
    echo "\`$quendral_old\` against new \`$quendral\`, alternating, medians of $runs runs each;"
    echo "wall seconds and peak resident MiB. Lists from \`bench/gen_lists.py N 1\`."
    echo
    echo "| lines per list | cores | old s | old MiB | new s | new MiB | new / old time | new / old memory | old runs | new runs |"
    echo "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | --- | --- |"
    printf '%s\n' "${rows[@]}"
  } >"$results.new"
  mv "$results.new" "$results"
  echo "wrote $results"
  exit 0
fi

{
  echo "# Benchmark results"
  echo
  echo "Made by \`bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores,"
  echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')."
  echo "Lists from \`bench/gen_lists.py N 1\` (CR LF, continuation lines, 80% shared names)."
  echo "Medians of $runs runs, the tools alternating, in an order that changes each round"
  echo "(a balanced Latin square: over as many rounds as tools, each follows each other"
  echo "tool once); times are wall seconds, memory"
  echo "is peak resident MiB of the largest process (mapped file pages count)."
  echo "Every tool's report lines were checked equal to QUENDRAL's first."
  echo "\"2\" cores is \`taskset -c 0,1\`. sort+join and awk use mawk; gawk is the"
  echo "awk program under gawk."
  echo
  echo "\"copy\" is \`cp\` of both lists, the copy floor; \"dd\" writes new files of the sizes"
  echo "of the five work files and the report, the floor of QUENDRAL's own bytes. The"
  echo "worst round is the largest ratio to the faster of sort+join and awk in one"
  echo "round; the spread is the slowest of five runs of QUENDRAL in a row over the fastest."
  echo
  echo "| lines per list | cores | reported | QUENDRAL s | MiB | sort+join s | MiB | awk s | MiB | gawk s | MiB | python s | MiB | copy s | dd s | QUENDRAL / faster of sort+join, awk | worst round | QUENDRAL / copy | QUENDRAL / dd | spread of 5 |"
  echo "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
  printf '%s\n' "${rows[@]}"
} >"$here/RESULTS.md"
echo "wrote $here/RESULTS.md"
