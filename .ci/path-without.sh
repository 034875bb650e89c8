#!/usr/bin/env bash
# Prints a PATH on which the named programs are not found: a folder (made
# at DIR) of links to every other program on PATH.
#   PATH=$(bash .ci/path-without.sh DIR NAME...) command...
set -euo pipefail
dir=$1
shift
mkdir -p "$dir"
IFS=: read -ra path_dirs <<<"$PATH"
for from in "${path_dirs[@]}"; do
  [ -d "$from" ] || continue
  for program in "$from"/*; do
    name=${program##*/}
    for hidden in "$@"; do [ "$name" = "$hidden" ] && continue 2; done
    if [ -x "$program" ] && [ ! -e "$dir/$name" ]; then ln -s "$program" "$dir/$name"; fi
  done
done
for hidden in "$@"; do
  if PATH=$dir command -v "$hidden" >/dev/null; then
    echo "path-without: $hidden is still on the PATH made at $dir" >&2
    exit 1
  fi
done
echo "$dir"
