#!/usr/bin/env bash
# Gathers, in the directory given, what MinGW needs to build the modules on Debian: the header-only libraries,
# Python's headers with our pyconfig.h, and an import library for python311.dll.
set -euo pipefail
sysroot=$1

mkdir -p "$sysroot/include" "$sysroot/lib"
ln -sfn /usr/include/{boost,fmt,pybind11} "$sysroot/include/"
cp -rp /usr/include/python3.11/. "$sysroot/include/"
cp -p "$(dirname "$0")/pyconfig.h" "$sysroot/include/"

# The interpreter exports the same names on both systems, apart from a few that we do not use.
{
  printf 'LIBRARY python311.dll\nEXPORTS\n'
  nm --dynamic --defined-only /usr/bin/python3.11 | awk '$3 ~ /^_?Py/ { print $3, ($2 == "T" ? "" : "DATA") }'
} >"$sysroot/lib/python311.def"
x86_64-w64-mingw32-dlltool --input-def "$sysroot/lib/python311.def" --output-lib "$sysroot/lib/libpython311.a"
