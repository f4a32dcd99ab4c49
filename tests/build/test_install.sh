#!/usr/bin/env bash
# What an install puts where: the program, its manual page (gzipped, in
# roff that man renders without a warning), and the copyright file and
# changelog under share/doc/quendral; and a Debian package from cpack that
# holds the same files, its program stripped and hardened, its fields
# those a Debian archive asks for.
#
#   bash test_install.sh <build-dir> <cmake> <cpack> <source-dir> hardened|plain
# (plain: a debug or sanitizer build, which is not hardened).
set -euo pipefail

build_dir=$(realpath "$1")
cmake=$2
cpack=$3
source_dir=$(realpath "$4")
hardening=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/quendral-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

files_of() { (cd "$1" && find . -type f | sort | tr '\n' ' '); }

prefix=$work/prefix
"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "install: $(cat "$work/install.log")"
wanted="./bin/quendral ./share/doc/quendral/changelog.gz ./share/doc/quendral/copyright \
./share/man/man1/quendral.1.gz "
[[ $(files_of "$prefix") == "$wanted" ]] || fail "installed files: $(files_of "$prefix")"
[[ -x $prefix/bin/quendral ]] || fail "bin/quendral is not executable"
"$prefix/bin/quendral" --version >"$work/version" || fail "the installed program does not run"
[[ $(head -1 "$work/version") == "quendral "* ]] || fail "--version: $(cat "$work/version")"
grep -q 'MIT licence' "$work/version" || fail "--version does not name the licence"

# The page as man shows it: every section there, and groff has nothing to
# say about it. gzip -n: no name or time stamp in the page's header.
page=$prefix/share/man/man1/quendral.1.gz
gzip -t "$page" || fail "the manual page is not gzipped"
cmp -s <(gzip -dc "$page") "$source_dir/docs/quendral.1" || fail "the gzipped page is not docs/quendral.1"
[[ $(od -An -tu1 -j3 -N5 "$page" | tr -s ' ') == " 0 0 0 0 0" ]] ||
  fail "the gzipped page keeps a name or a time stamp"
LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$page" >"$work/page.txt" \
  2>"$work/page.err" || fail "man -l: $(cat "$work/page.err")"
[[ ! -s $work/page.err ]] || fail "man -l warns: $(cat "$work/page.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES 'LIST FILES' 'EXIT STATUS' ENVIRONMENT; do
  grep -q "^$section\$" "$work/page.txt" || fail "the page has no $section section"
done
for word in --entries-only --exact --download --help --version QUENDRAL.TXT Ctrl-Z NO_COLOR TERM LANG ESCDELAY; do
  grep -q -e "$word" "$work/page.txt" || fail "the page does not mention $word"
done
# Counted in characters, whatever the locale of the test: the page holds
# letters beyond ASCII.
if LC_ALL=C.UTF-8 grep -n '.\{81,\}' "$work/page.txt" >&2; then fail "the page has lines wider than 80"; fi

# The copyright file in the machine-readable form: one paragraph for all
# files under the Expat (MIT) licence, whose text is LICENSE's word for word.
copyright=$prefix/share/doc/quendral/copyright
[[ $(head -1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "copyright: first line '$(head -1 "$copyright")'"
holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
grep -qxF "Copyright: $holder" "$copyright" || fail "copyright: no 'Copyright: $holder'"
grep -qx "Files: \*" "$copyright" || fail "copyright: no 'Files: *' paragraph"
licence_text=$(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')
cmp -s <(echo "$licence_text") <(sed -n '/^Copyright (c) /,$p' "$source_dir/LICENSE" | tail -n +3) ||
  fail "copyright: the licence text differs from LICENSE"

# The changelog: gzipped, in Debian's form, its latest entry this version.
changelog=$prefix/share/doc/quendral/changelog.gz
gzip -dc "$changelog" >"$work/changelog" || fail "changelog.gz is not gzipped"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version) ||
  fail "changelog: dpkg-parsechangelog cannot read it"
program_version=$(head -1 "$work/version" | cut -d' ' -f2)
[[ $changelog_version == "$program_version" ]] ||
  fail "changelog's latest version $changelog_version, the program's $program_version"

# The Debian package, made in a folder of its own so that the build folder
# stays as it was.
(cd "$work" && "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/deb") \
  >"$work/cpack.log" 2>&1 || fail "cpack: $(tail -20 "$work/cpack.log")"
deb=$(find "$work/deb" -maxdepth 1 -name '*.deb')
[[ -n $deb ]] || fail "cpack made no .deb: $(tail -5 "$work/cpack.log")"
dpkg-deb -x "$deb" "$work/unpacked"
[[ $(files_of "$work/unpacked") == "${wanted//.\//./usr/}" ]] ||
  fail "the package holds: $(files_of "$work/unpacked")"
for file in share/doc/quendral/changelog.gz share/doc/quendral/copyright share/man/man1/quendral.1.gz; do
  cmp -s "$prefix/$file" "$work/unpacked/usr/$file" || fail "the package's $file is not the installed one"
done
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quendral ]] || fail "package name: $(field Package)"
[[ $(field Version) == "$program_version" ]] || fail "package version: $(field Version)"
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^@\<]+\ \<[^@\>]+@[^@\>]+\.[a-z]+\>$ && $maintainer != *@localhost* ]] ||
  fail "maintainer: '$maintainer'"
(($(field Description | wc -l) > 2)) || fail "the description has no extended part: $(field Description)"

# The packed program: stripped and position-independent; in a hardened
# build also with relocations read-only and bound at start, string calls
# checked, stack canaries.
program=$work/unpacked/usr/bin/quendral
"$program" --version >/dev/null || fail "the packed program does not run"
file -b "$program" | grep -q ', stripped' || fail "the packed program is not stripped: $(file -b "$program")"
readelf -hW "$program" | grep -q 'Type: *DYN' || fail "the packed program is not position-independent"
if [[ $hardening == plain ]]; then
  echo "all passed (a build that is not hardened: its hardening not checked)"
  exit 0
fi
readelf -lW "$program" | grep -q GNU_RELRO || fail "the packed program has no read-only relocations"
readelf -dW "$program" | grep -q 'FLAGS.*BIND_NOW\|FLAGS_1.*NOW' || fail "the packed program is not bound at start"
symbols=$(readelf --dyn-syms -W "$program")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "the packed program has no stack protector"
grep -q '__[a-z]*_chk@' <<<"$symbols" || fail "the packed program calls no checked functions"
echo "all passed"
