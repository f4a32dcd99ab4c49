#!/usr/bin/env bash
# Runs each fuzz target for a bounded time on a scratch copy of its corpus
# (the repository is never written to), after replaying the inputs that
# once failed. Fails when a target finds a crash, a leak or a time-out, and
# prints the reproducer.
#
# Usage: tests/fuzz/run.sh [BUILD_DIR] [SECONDS]
#   BUILD_DIR  a build configured with -DQUENDRAL_FUZZ=ON (default build-fuzz)
#   SECONDS    fuzzing time per target (default 60)
# Reproducers are kept in BUILD_DIR/fuzz-artifacts/<target>/. Once a fault
# is fixed, its reproducer goes into tests/fuzz/regressions/<target>/, where
# this script and the unit tests replay it.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build_dir="$(cd "${1:-build-fuzz}" && pwd)" || exit 2
seconds="${2:-60}"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/quendral-fuzz-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"

declare -A max_len=([listjob]=4096 [keydecoder]=1024 [arc]=8192 [lzh]=8192 [zip]=8192)

# Prints a failing input as the command that replays it, in hex and in base64.
show_reproducer() {
  local binary="$1" input="$2"
  echo "---- reproducer: $input ($(stat -c %s "$input") bytes)"
  echo "replay with: $binary $input"
  od -A d -t x1z -v "$input" | head -n 64
  echo "base64: $(base64 -w 0 "$input")"
}

failed=0
for target in listjob keydecoder arc lzh zip; do
  binary="$build_dir/tests/fuzz/fuzz_$target"
  if [[ ! -x "$binary" ]]; then
    echo "fuzz: $binary is missing (build the fuzz_$target target)" >&2
    failed=1
    continue
  fi
  corpus="$scratch/corpus/$target"
  artifacts="$build_dir/fuzz-artifacts/$target"
  log="$scratch/$target.log"
  mkdir -p "$corpus" "$artifacts" "$scratch/tmp"
  rm -f "$artifacts"/*
  cp "$here/corpus/$target"/* "$corpus"/

  regressions=("$here/regressions/$target"/*)
  [[ -e "${regressions[0]}" ]] || regressions=()
  echo "== fuzz_$target: ${#regressions[@]} regression inputs"
  if ((${#regressions[@]})) &&
     ! TMPDIR="$scratch/tmp" "$binary" -runs=1 "${regressions[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz_$target: a regression input fails again" >&2
    failed=1
    continue
  fi

  echo "== fuzz_$target: ${seconds}s"
  TMPDIR="$scratch/tmp" "$binary" \
    -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1
  status=$?
  grep -E '^(Done|stat::peak_rss_mb)' "$log" || true
  found=("$artifacts"/*)
  if ((status != 0)) || [[ -e "${found[0]}" ]]; then
    grep -v -E '^(#[0-9]+|stat::)' "$log" | tail -n 60
    grep -E "^(fuzz_$target: |SUMMARY: )" "$log"
    for input in "${found[@]}"; do
      [[ -e "$input" ]] && show_reproducer "$binary" "$input"
    done
    echo "fuzz_$target: FAILED (exit status $status)" >&2
    failed=1
  else
    echo "fuzz_$target: no crash, leak or time-out"
  fi
done
exit "$failed"
