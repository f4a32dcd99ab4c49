#!/usr/bin/env bash
# Installs, on Debian or Ubuntu, the packages that QUENDRAL's build, its
# tests and its Debian package need, and only those not yet installed.
#
#   ./setup.sh          the build, the tests and the package
#   ./setup.sh --ci     also what CI adds: the fuzz build (clang), the
#                       format check and lintian
#   ./setup.sh --print  print the apt-get line instead of running it
#
# This is the one list of the packages; CI installs through it too. As
# root it runs apt-get itself, otherwise through sudo.
set -euo pipefail

build=(cmake make g++ libarchive-dev zlib1g-dev libncurses-dev)
# nomarch, lhasa, unar and unzip are the references the archive tests hold the
# decoders to; the program itself never runs them.
tests=(libgtest-dev libgmock-dev tmux python3 python3-pyte python3-dbfread perl time
  util-linux procps gawk coreutils man-db groff-base ncurses-bin zip xz-utils psf-unifont
  bzip2 nomarch lhasa unar unzip)
package=(dpkg-dev file binutils)
ci=(clang libclang-rt-14-dev clang-format lintian)

packages=("${build[@]}" "${tests[@]}" "${package[@]}")
print=false
for word in "$@"; do
  case $word in
  --ci) packages+=("${ci[@]}") ;;
  --print) print=true ;;
  *)
    sed -n '2,/^set /{/^set /d;s/^# \{0,1\}//;p}' "$0" >&2
    exit 2
    ;;
  esac
done

if $print; then
  echo "apt-get update && apt-get install -y --no-install-recommends ${packages[*]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

as_root=()
((EUID == 0)) || as_root=(sudo)
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
