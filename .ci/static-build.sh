#!/usr/bin/env bash
# The portable program of `make static`, build-static/kesmir:
#  1. --version answers;
#  2. ldd names no shared library but the C library's own (libc, the
#     dynamic loader, the vDSO): libstdc++, libgcc and terminfo are inside;
#  3. in a pseudo-terminal (script) it starts, switches the keypad as the
#     terminfo entry of TERM says (so the terminfo linked in finds the
#     database) and quits on q with status 0.
# JOBS sets the build's parallelism (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
export JOBS="${JOBS:-$(nproc)}"
program=build-static/kesmir
work=$(mktemp -d "${TMPDIR:-/tmp}/kesmir-static.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "static build: FAILED: $*" >&2
  exit 1
}

make static >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "make static"; }

version=$("$program" --version) || fail "$program --version ended with status $?"
[[ $version =~ ^kesmir\ [0-9] ]] || fail "$program --version said '$version'"
echo "$program --version: $version"

libraries=$(ldd "$program")
echo "ldd $program:"
echo "$libraries"
others=$(grep -vE '^[[:space:]]*(linux-vdso\.so|libc\.so\.|/lib[0-9]*/ld-linux)' <<<"$libraries" || true)
[ -z "$others" ] || fail "shared libraries besides the C library's: $others"
if command -v objdump >/dev/null; then
  echo "needs glibc $(objdump -T "$program" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -1 |
    sed 's/GLIBC_//') or later"
fi

command -v script >/dev/null || fail "script not found; install bsdutils (util-linux)"
smkx=$(tput -T xterm-256color smkx) || fail "no terminfo entry for xterm-256color"
status=0
(sleep 0.5 && printf q && sleep 0.5) |
  TERM=xterm-256color timeout 10 script -qfec "$program" /dev/null >"$work/terminal.out" || status=$?
[ $status -eq 0 ] || fail "in a pseudo-terminal, q gave status $status"
grep -qF "$smkx" "$work/terminal.out" || fail "the terminfo entry's keypad mode (smkx) was not sent"
echo "in a pseudo-terminal: the menu, the keypad mode from terminfo, q ends with status 0"
ls -l "$program"
