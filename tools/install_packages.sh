#!/usr/bin/env bash
# Installs the packages of the named groups of packages.txt that this machine lacks. The package manager speaks only
# when it fails, so that what the target itself prints stays easy to find. Without sudo, it stops and prints one line
# for root, which installs what the groups of --also="GROUP ..." lack as well, so that one trip to root is enough.
set -euo pipefail

also=()
if [[ ${1-} == --also=* ]]; then
  read -ra also <<<"${1#--also=}"
  shift
fi

missing=()
declare -A checked=()
# Adds to `missing` each package of the named groups that this machine lacks, once.
add_missing() {
  for group in "$@"; do
    for package in $(awk -v group="$group" '$1 == group { print $2 }' "$(dirname "$0")/packages.txt"); do
      [[ -v checked[$package] ]] && continue
      checked[$package]=1
      status=$(dpkg-query --show --showformat='${db:Status-Status}' "$package" 2>/dev/null || true)
      [[ $status == installed ]] || missing+=("$package")
    done
  done
}
add_missing "$@"
((${#missing[@]} > 0)) || exit 0
((EUID == 0)) || command -v sudo >/dev/null || add_missing "${also[@]}"

# The one command, run here or printed for root to run.
update=(apt-get update -qq)
install=(env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}")

as_root=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages, and no sudo: as root, run  ${update[*]} && ${install[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "Installing ${missing[*]}. The first install takes a few minutes."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { "${as_root[@]}" "${update[@]}" && "${as_root[@]}" "${install[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
