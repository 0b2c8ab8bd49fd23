#!/usr/bin/env bash
# Prints the path of a Python 3.11 that can import the named packages. Debian's own comes first, because that is the
# one for which install_packages.sh installs them, whatever else PATH holds.
set -euo pipefail

probe='
import importlib.util, sys
sys.exit(sys.version_info[:2] != (3, 11) or not all(map(importlib.util.find_spec, sys.argv[1:])))'

for python in /usr/bin/python3.11 $(type -ap python3.11 python3 || true); do
  if "$python" -c "$probe" "$@" 2>/dev/null; then
    echo "$python"
    exit 0
  fi
done
echo "No Python 3.11 found${*:+ that has: $*}" >&2
exit 1
