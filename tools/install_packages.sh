#!/usr/bin/env bash
# Installs the packages of the named groups of packages.txt that this machine lacks.
set -euo pipefail

missing=()
for group in "$@"; do
  for package in $(awk -v group="$group" '$1 == group { print $2 }' "$(dirname "$0")/packages.txt"); do
    status=$(dpkg-query --show --showformat='${db:Status-Status}' "$package" 2>/dev/null || true)
    [[ $status == installed ]] || missing+=("$package")
  done
done
((${#missing[@]} > 0)) || exit 0

as_root=()
((EUID == 0)) || as_root=(sudo)
echo "Installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
