#!/usr/bin/env bash
# The README's setup, run, test and package blocks are what CI runs: CI
# takes each of them from the README through tests/readme_commands.sh and
# installs no package but through setup.sh, which holds the one list.
# The blocks themselves: the test block cannot pass without tests, the
# package block says where the package lands and installs it, every block
# is valid shell, and the run and test blocks begin with the setup.
#
#   bash test_readme_commands.sh <source-dir>
set -euo pipefail

source_dir=$(realpath "$1")
readme=$source_dir/README.md
ci=$source_dir/.ci/run

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

block() { "$source_dir/tests/readme_commands.sh" "$1" "$readme"; }

setup=$(block setup)
[[ $setup == "./setup.sh" ]] || fail "the setup block is '$setup', not ./setup.sh"
for name in setup run test package; do
  commands=$(block "$name") || fail "README.md has no $name block"
  bash -n <<<"$commands" || fail "the $name block is no valid shell: $commands"
  grep -qx "readme_block $name" "$ci" || fail ".ci/run does not run the README's $name block"
done
for name in run test; do
  [[ $(block "$name") == "$setup && "* ]] || fail "the $name block does not begin with '$setup &&'"
done

test_block=$(block test)
[[ $test_block == *"-DQUENDRAL_TESTS=ON"* ]] ||
  fail "the test block does not insist on the tests (-DQUENDRAL_TESTS=ON)"
[[ $test_block == *"ctest "*"--no-tests=error"* ]] ||
  fail "the test block's ctest passes on no test (no --no-tests=error)"

package_block=$(block package)
[[ $package_block == *"cpack -G DEB"* ]] || fail "the package block makes no Debian package"
[[ $package_block == *"apt-get install -y ./build/quendral_*.deb"* ]] ||
  fail "the package block does not install the package it makes"
grep -q 'lands in `build/`' "$readme" || fail "README.md does not say where the package lands"

# One list of packages: CI installs nothing but through setup.sh, and the
# README names no package to install by hand.
if grep -nE '(apt-get|apt) +install' "$ci" | grep -v 'apt-get remove'; then
  fail ".ci/run installs packages itself"
fi
grep -qx './setup.sh --ci' "$ci" || fail ".ci/run does not add its own packages through setup.sh --ci"
if grep -nE 'apt-get +install +(-y +)?[a-z]' "$readme"; then fail "README.md installs packages by hand"; fi

# setup.sh: its packages as one line, and its usage for a word it does not
# know.
line=$("$source_dir/setup.sh" --print)
[[ $line == "apt-get update && apt-get install -y --no-install-recommends cmake "*" libgtest-dev "*" file"* ]] ||
  fail "setup.sh --print gave '$line'"
ci_line=$("$source_dir/setup.sh" --ci --print)
[[ $ci_line == "$line "* && $ci_line == *" lintian"* ]] || fail "setup.sh --ci --print gave '$ci_line'"
set +e
"$source_dir/setup.sh" --bogus 2>/dev/null
status=$?
set -e
((status == 2)) || fail "setup.sh --bogus ended with $status, wanted 2"

# The README stays a short read.
words=$(wc -w <"$readme")
((words <= 1500)) || fail "README.md has $words words, more than 1500"
echo "all passed"
