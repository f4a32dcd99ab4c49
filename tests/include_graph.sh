#!/usr/bin/env bash
# Prints the include graph between the folders of src/: one line per
# "from -> to" edge with the number of #include lines behind it, and the
# same for tests/. Usage: tests/include_graph.sh [COMMIT]; without COMMIT
# the working tree is read, with one the files as they were at COMMIT.
set -euo pipefail
cd "$(dirname "$0")/.."

if (($#)); then
  lines=$(git grep -E '^#include "' "$1" -- src tests | sed "s|^$1:||")
else
  lines=$(grep -rE '^#include "' src tests)
fi
# A line: path/of/file.cpp:#include "dir/header.h". A header named without
# a folder is one of the file's own folder.
awk -F: '{
    n = split($1, p, "/")
    from = (p[1] == "src") ? p[2] : p[1] "/" p[2]
    if (n == 2) from = p[1]
    inc = $2; sub(/^#include "/, "", inc); sub(/".*$/, "", inc)
    while (inc ~ /^\.\.\//) sub(/^\.\.\//, "", inc)
    m = split(inc, q, "/")
    to = (m == 1) ? from : q[1]
    if (q[1] == "fuzz" || q[1] == "support" || q[1] == "unit" || q[1] == "e2e") to = "tests/" q[1]
    if (from != to) count[from " -> " to]++
  }
  END { for (e in count) printf "%-30s %d\n", e, count[e] }' <<<"$lines" | sort
