#!/usr/bin/env bash
# The shared library exports the kesmir namespace and nothing else:
#  - it has its soname, libkesmir.so.MAJOR;
#  - every dynamic symbol it defines is a kesmir:: name, or the type
#    information or virtual table of a kesmir class;
#  - every function and object the console and the toolkit define (each of
#    them public) is among them, so that no public declaration was left
#    unexported;
#  - of the terminal's parts, only Terminal and OpenTerminal are.
#   check_exports.sh LIBKESMIR_SO SONAME CONSOLE_ARCHIVE TOOLKIT_ARCHIVE
set -euo pipefail
so=$1 soname=$2
shift 2

readelf -d "$so" | grep -q "(SONAME).*\[$soname\]" ||
  { echo "$so has no soname $soname: $(readelf -d "$so" | grep SONAME)"; exit 1; }

# name_of: nm -C lines ("address type name") to their names.
names() { cut -d' ' -f3- | sort -u; }
exported=$(nm -D --defined-only -C "$so" | names)
outside=$(grep -v -E '^((typeinfo|typeinfo name|vtable) for )?kesmir::' <<<"$exported" || true)
if [ -n "$outside" ]; then
  echo "exported outside the kesmir namespace:"
  echo "$outside"
  exit 1
fi

# Strong definitions only: the inline functions the headers define are the
# user's to compile, weak in every object.
public=$(nm -g --defined-only -C "$@" | grep -E '^[0-9a-f]+ [TDRB] kesmir::' | names)
unexported=$(comm -23 <(echo "$public") <(echo "$exported"))
if [ -n "$unexported" ]; then
  echo "defined by the console or the toolkit, but not exported:"
  echo "$unexported"
  exit 1
fi

others=$(comm -13 <(echo "$public") <(echo "$exported") |
  grep -v -E '^((typeinfo|typeinfo name|vtable) for )?kesmir::(Terminal\b|OpenTerminal\()|^(typeinfo|typeinfo name|vtable) for kesmir::' ||
  true)
if [ -n "$others" ]; then
  echo "exported from the terminal's private parts:"
  echo "$others"
  exit 1
fi
echo "libkesmir: $(wc -l <<<"$exported") kesmir symbols, $(wc -l <<<"$public") of them the console's and the toolkit's; soname $soname"
