#!/usr/bin/env bash
# Checks that every module has been built, in the directory given, as a 64-bit .pyd that exports its init function
# alone and needs no library that a station lacks.
set -euo pipefail

for source in model/kesto_model/*.cpp; do
  module=$(basename "$source" .cpp)
  headers=$(x86_64-w64-mingw32-objdump --private-headers "$1/$module.pyd")
  format=$(awk '/file format/ { print $NF }' <<<"$headers")
  exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | awk '/^\t/ { print $NF }' | xargs)
  imports=$(awk '/DLL Name:/ { print $NF }' <<<"$headers" | LC_ALL=C sort | xargs)

  found="$format; exports $exports; needs $imports"
  echo "$module.pyd: $found"
  if [[ $found != "pei-x86-64; exports PyInit_$module; needs KERNEL32.dll msvcrt.dll python311.dll" ]]; then
    echo "$module.pyd is not a self-contained 64-bit module with one export" >&2
    exit 1
  fi
done
