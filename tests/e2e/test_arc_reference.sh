#!/usr/bin/env bash
# The digests the ARC and squeezed-file decoders are held to in the unit
# tests (tests/data/reference/arc.sha256 and squeezed.sha256), held in turn
# to the reference tools: nomarch extracts every archive of
# tests/data/archives/arc/, unar every file of squeezed/, and each member
# must have the digest its line gives. Prints how many members match.
#
#   bash test_arc_reference.sh <path-to-quendral> <source-dir>
set -euo pipefail

source_dir=$(realpath "$2")
for tool in nomarch unar sha256sum; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: this test needs $tool (./setup.sh installs it)" >&2
    exit 1
  }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quendral-arc-reference.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The digest of what `extract` gave for one member, or nothing. Each
# archive is extracted once into a folder of its own; nomarch writes names
# in lower case, and a name it cannot write as a file (".") it still gives
# with -p.
member_digest() {
  local format=$1 archive=$2 member=$3 extract=$4 dir file
  dir=$scratch/$format/$archive
  if [[ ! -d $dir ]]; then
    mkdir -p "$dir"
    (cd "$dir" && $extract "$source_dir/tests/data/archives/$format/$archive" >/dev/null 2>&1) || true
  fi
  file=$(find "$dir" -type f -printf '%P\n' | grep -ixF -- "$member" | head -n 1 || true)
  if [[ -n $file ]]; then
    sha256sum <"$dir/$file" | cut -c1-64
  elif [[ $format == arc ]]; then
    nomarch -p "$source_dir/tests/data/archives/arc/$archive" "$member" 2>/dev/null | sha256sum | cut -c1-64
  fi
}

status=0
check() {
  local format=$1 extract=$2 line digest path matched=0 total=0
  while IFS= read -r line; do
    digest=${line:0:64}
    path=${line:66}
    total=$((total + 1))
    if [[ $(member_digest "$format" "${path%%/*}" "${path#*/}" "$extract") == "$digest" ]]; then
      matched=$((matched + 1))
    else
      echo "FAIL: $format: $path is not what the reference tool extracts" >&2
      status=1
    fi
  done <"$source_dir/tests/data/reference/$format.sha256"
  echo "$format: $matched of $total members as the reference tool extracts them"
  ((total > 0)) || status=1
}

check arc nomarch
check squeezed "unar -q -o ."
exit "$status"
