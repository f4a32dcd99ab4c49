#!/usr/bin/env bash
# Every list shipped in examples/ and tests/data/ is named in that folder's
# SOURCES.md with its SHA-256, and the file still has that hash: a list
# swapped or edited without its record of origin fails here.
#
#   bash tests/check_sources.sh [SOURCE_DIR]
set -euo pipefail

source_dir=$(realpath "${1:-$(dirname "$0")/..}")
status=0

# What a run of the program leaves in the folder it runs in (the README's
# run command runs in examples/): not shipped, so not listed.
program_output='^(QUENDRAL\.TXT(\.partial)?|TEMPSTRU\.DBF|TEMP[12]\.(DBF|NTX))$'

for folder in examples tests/data tests/data/archives; do
  dir=$source_dir/$folder
  # The hashes are the fenced block(s) of SOURCES.md: "HASH  NAME" lines.
  sums=$(sed -n '/^```$/,/^```$/p' "$dir/SOURCES.md" | grep -E '^[0-9a-f]{64}  ' || true)
  if [[ -z $sums ]]; then
    echo "FAIL: $folder/SOURCES.md lists no SHA-256" >&2
    status=1
    continue
  fi
  (cd "$dir" && sha256sum --quiet --strict -c <<<"$sums") || {
    echo "FAIL: $folder: a file does not match its SHA-256 in SOURCES.md" >&2
    status=1
  }
  listed=$(cut -c67- <<<"$sums" | sort)
  # The archives keep the folders they are sorted in; the lists stand alone.
  depth=1
  [[ $folder == tests/data/archives ]] && depth=2
  while IFS= read -r name; do
    grep -qxF -- "$name" <<<"$listed" || {
      echo "FAIL: $folder/$name is not in $folder/SOURCES.md" >&2
      status=1
    }
  done < <(cd "$dir" && find . -maxdepth "$depth" -type f ! -name SOURCES.md ! -name .gitattributes -printf '%P\n' |
    grep -vE "$program_output" | sort)
done
((status == 0)) && echo "all passed"
exit "$status"
