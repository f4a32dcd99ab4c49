#!/usr/bin/env bash
# The layer check of tests/include_graph.sh: the sources pass it, and in a
# tree of one-line files each include against the layers is reported (and
# fails the check) while each allowed one is not.
#
#   bash test_include_graph.sh <source-dir>
set -euo pipefail

source_dir=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/quendral-layers.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

out=$("$source_dir/tests/include_graph.sh" --check) || fail "the sources break the layers: $out"

# FILE INCLUDED VERDICT
cases=(
  "src/tables/a.cpp tables/b.h ok"
  "src/tables/a.cpp b.h ok"
  "src/tables/a.cpp services/b.h bad"
  "src/tables/a.cpp textutil/b.h bad"
  "src/textutil/a.cpp tables/b.h bad"
  "src/services/a.cpp tables/b.h ok"
  "src/services/a.cpp toolkit/b.h bad"
  "src/services/a.cpp terminal/b.h bad"
  "src/services/a.cpp textutil/b.h bad"
  "src/terminal/a.cpp services/b.h ok"
  "src/terminal/a.cpp tables/b.h ok"
  "src/terminal/a.cpp textutil/b.h ok"
  "src/textutil/a.cpp terminal/b.h bad"
  "src/terminal/a.cpp toolkit/b.h bad"
  "src/toolkit/a.cpp services/b.h ok"
  "src/toolkit/a.cpp textutil/b.h ok"
  "src/toolkit/a.cpp tables/b.h bad"
  "src/toolkit/a.cpp run/b.h bad"
  "src/run/a.cpp toolkit/b.h ok"
  "src/run/a.cpp tables/b.h ok"
  "src/run/a.cpp terminal/b.h bad"
  "src/run/main.cpp terminal/b.h ok"
  "src/tables/a.cpp ../terminal/b.h bad"
  "tests/unit/a.cpp terminal/b.h ok"
)
for row in "${cases[@]}"; do
  read -r file included verdict <<<"$row"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/src" "$tree/tests" "$tree/$(dirname "$file")"
  cp "$source_dir/tests/include_graph.sh" "$tree/tests/"
  echo "#include \"$included\"" >"$tree/$file"
  if out=$("$tree/tests/include_graph.sh" --check); then
    [[ $verdict == ok ]] || fail "$row: not reported"
  else
    [[ $verdict == bad ]] || fail "$row: reported: $out"
    [[ $out == "$file: #include \"${included#../}\""* ]] || fail "$row: the report names nothing: $out"
  fi
done
echo "all ${#cases[@]} cases as wanted"
