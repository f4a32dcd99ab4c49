#!/usr/bin/env bash
# Prints the README's command block NAME (setup, run, test or package): the
# lines of the fenced block that follows the line "<!-- command: NAME -->".
# CI runs these blocks as they stand, so that what a newcomer types is what
# CI has checked.
#
#   tests/readme_commands.sh NAME [README]
set -euo pipefail
name=${1:?usage: tests/readme_commands.sh NAME [README]}
readme=${2:-$(dirname "$0")/../README.md}
block=$(awk -v marker="<!-- command: $name -->" '
  $0 == marker { found = 1; next }
  found == 1 && /^```/ { found = 2; next }
  found == 2 && /^```/ { exit }
  found == 2 { print }
  found == 1 && !/^```/ { exit }' "$readme")
[[ -n $block ]] || {
  echo "readme_commands: $readme has no command block '$name'" >&2
  exit 1
}
printf '%s\n' "$block"
