#!/usr/bin/env bash
# The program builds where GoogleTest is missing, and then builds no tests;
# asking for the tests with -DQUENDRAL_TESTS=ON there is refused at
# configure time.
#
#   bash test_without_gtest.sh <source-dir> <cmake>
set -euo pipefail

source_dir=$(realpath "$1")
cmake=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/quendral-build.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cmake" -S "$source_dir" -B "$work/plain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure.log" 2>&1 ||
  fail "configure without GoogleTest: $(tail -5 "$work/configure.log")"
grep -q 'Tests not built' "$work/configure.log" || fail "configure did not say the tests are left out"
"$cmake" --build "$work/plain" -j4 >"$work/build.log" 2>&1 ||
  fail "build without GoogleTest: $(tail -20 "$work/build.log")"
[[ -x $work/plain/quendral ]] || fail "no quendral after the build"
[[ ! -e $work/plain/unit_tests ]] || fail "unit tests built without GoogleTest"
[[ $("$work/plain/quendral" --version) == "quendral "* ]] || fail "the program built does not run"

if "$cmake" -S "$source_dir" -B "$work/asked" -DQUENDRAL_TESTS=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/asked.log" 2>&1; then
  fail "QUENDRAL_TESTS=ON without GoogleTest was accepted"
fi
grep -q 'QUENDRAL_TESTS=ON needs GoogleTest' "$work/asked.log" ||
  fail "QUENDRAL_TESTS=ON without GoogleTest: $(tail -5 "$work/asked.log")"
echo "all passed"
