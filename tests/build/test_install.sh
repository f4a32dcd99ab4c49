#!/usr/bin/env bash
# What an install puts where: the program and its manual page under the
# prefix, the page in roff that man renders without a warning, and a Debian
# package from cpack that holds the same two files.
#
#   bash test_install.sh <build-dir> <cmake> <cpack>
set -euo pipefail

build_dir=$(realpath "$1")
cmake=$2
cpack=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/quendral-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$work/prefix
"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "install: $(cat "$work/install.log")"
installed=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
[[ $installed == "./bin/quendral ./share/man/man1/quendral.1 " ]] ||
  fail "installed files: $installed"
[[ -x $prefix/bin/quendral ]] || fail "bin/quendral is not executable"
[[ $("$prefix/bin/quendral" --version) == "quendral "* ]] || fail "the installed program does not run"

# The page as man shows it: every section there, and groff has nothing to
# say about it.
page=$prefix/share/man/man1/quendral.1
LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$page" >"$work/page.txt" \
  2>"$work/page.err" || fail "man -l: $(cat "$work/page.err")"
[[ ! -s $work/page.err ]] || fail "man -l warns: $(cat "$work/page.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES 'LIST FILES' 'EXIT STATUS' ENVIRONMENT; do
  grep -q "^$section\$" "$work/page.txt" || fail "the page has no $section section"
done
for word in --entries-only --help --version QUENDRAL.TXT Ctrl-Z NO_COLOR TERM LANG ESCDELAY; do
  grep -q -e "$word" "$work/page.txt" || fail "the page does not mention $word"
done
if grep -n '.\{81,\}' "$work/page.txt" >&2; then fail "the page has lines wider than 80"; fi

# The Debian package, made in a folder of its own so that the build folder
# stays as it was.
(cd "$work" && "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/deb") \
  >"$work/cpack.log" 2>&1 || fail "cpack: $(tail -20 "$work/cpack.log")"
deb=$(find "$work/deb" -maxdepth 1 -name '*.deb')
[[ -n $deb ]] || fail "cpack made no .deb: $(tail -5 "$work/cpack.log")"
packed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort | tr '\n' ' ')
[[ $packed == "./usr/bin/quendral ./usr/share/man/man1/quendral.1 " ]] ||
  fail "the package holds: $packed"
[[ $(dpkg-deb -f "$deb" Package) == quendral ]] || fail "package name: $(dpkg-deb -f "$deb" Package)"
echo "all passed"
