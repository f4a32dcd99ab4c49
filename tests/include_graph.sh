#!/usr/bin/env bash
# Prints the include graph between the folders of src/: one line per
# "from -> to" edge with the number of #include lines behind it, and the
# same for tests/. Usage: tests/include_graph.sh [--check] [COMMIT];
# without COMMIT the working tree is read, with one the files as they were
# at COMMIT. With --check nothing is printed but the includes in src/ that
# go against the layers, one per line, and the status is 1 when there is
# one: archives and textutil include nothing of ours, tables only
# archives, services only tables, terminal only services, tables and
# textutil, toolkit only services and textutil, run all but terminal,
# which only the program's main includes.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
if (($#)); then
  lines=$(git grep -E '^#include "' "$1" -- src tests | sed "s|^$1:||")
else
  lines=$(grep -rE '^#include "' src tests)
fi
# A line: path/of/file.cpp:#include "dir/header.h". A header named without
# a folder is one of the file's own folder.
awk -F: -v check="$check" '
  BEGIN {
    allowed["archives"] = ""
    allowed["tables"] = " archives "
    allowed["textutil"] = ""
    allowed["services"] = " tables "
    allowed["terminal"] = " services tables textutil "
    allowed["toolkit"] = " services textutil "
    allowed["run"] = " services tables textutil toolkit "
    allowed["src/run/main.cpp"] = " services tables textutil toolkit terminal "
  }
  {
    n = split($1, p, "/")
    from = (p[1] == "src") ? p[2] : p[1] "/" p[2]
    if (n == 2) from = p[1]
    inc = $2; sub(/^#include "/, "", inc); sub(/".*$/, "", inc)
    while (inc ~ /^\.\.\//) sub(/^\.\.\//, "", inc)
    m = split(inc, q, "/")
    to = (m == 1) ? from : q[1]
    if (q[1] == "fuzz" || q[1] == "support" || q[1] == "unit" || q[1] == "e2e") to = "tests/" q[1]
    if (from == to) next
    count[from " -> " to]++
    if (!check || p[1] != "src") next
    rule = ($1 in allowed) ? $1 : from
    if (!(rule in allowed) || index(allowed[rule], " " to " ") == 0) {
      printf "%s: #include \"%s\": %s may not include %s\n", $1, inc, from, to
      bad++
    }
  }
  END {
    if (check) exit bad > 0
    for (e in count) printf "%-30s %d\n", e, count[e]
  }' <<<"$lines" | if ((check)); then cat; else sort; fi
