#!/usr/bin/env bash
# Fails when a C++ file under src/, tests/ or bench/ is not formatted as
# .clang-format says; names the files and lines. Usage: tests/format_check.sh
# [CLANG_FORMAT] (default: clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-clang-format}
command -v "$tool" >/dev/null || {
  echo "format check: $tool not found" >&2
  exit 1
}
mapfile -d '' files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
((${#files[@]})) || exit 0
"$tool" --dry-run --Werror "${files[@]}"
echo "format check: ${#files[@]} files formatted"
