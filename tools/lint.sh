#!/usr/bin/env bash
# Runs clang-tidy over the sources named, several at once, and prints what it finds in each source in one piece.
# clang-tidy also counts the warnings that it leaves out, such as those of system headers: no findings, so they go.
set -euo pipefail

if [[ ${1-} == --one ]]; then
  status=0
  findings=$(clang-tidy --quiet -p build "$2" 2>&1) || status=$?
  findings=$(grep -Ev '^[0-9]+ warnings? generated\.$' <<<"$findings" || true)
  [[ -z $findings ]] || printf '%s\n' "$findings"
  exit "$status"
fi

printf '%s\0' "$@" | xargs -0 -P "$(nproc)" -n 1 "$0" --one
