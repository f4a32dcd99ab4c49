#!/usr/bin/env bash
# The digests the ZIP decoders are held to in the unit tests
# (tests/data/reference/zip.sha256), held in turn to the reference tool:
# unzip extracts every member of every archive of tests/data/archives/zip/,
# and each must have the digest its line gives. Prints how many match.
#
#   bash test_zip_reference.sh <path-to-quendral> <source-dir>
set -euo pipefail

source_dir=$(realpath "$2")
for tool in unzip sha256sum; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: this test needs $tool (./setup.sh installs it)" >&2
    exit 1
  }
done

status=0 matched=0 total=0
while IFS= read -r line; do
  digest=${line:0:64}
  path=${line:66}
  archive=$source_dir/tests/data/archives/zip/${path%%/*}
  # unzip takes a member's name as a pattern: its wildcards escaped.
  member=$(printf '%s' "${path#*/}" | sed 's/[][*?\\]/\\&/g')
  total=$((total + 1))
  if [[ $(unzip -p "$archive" "$member" 2>/dev/null | sha256sum | cut -c1-64) == "$digest" ]]; then
    matched=$((matched + 1))
  else
    echo "FAIL: $path is not what unzip extracts" >&2
    status=1
  fi
done <"$source_dir/tests/data/reference/zip.sha256"
echo "zip: $matched of $total members as the reference tool extracts them"
((total > 0)) || status=1
exit "$status"
