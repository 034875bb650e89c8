#!/usr/bin/env bash
# The portable program of `make static`, build-static/kesmir:
#  1. --version answers;
#  2. it is linked wholly static: ldd says it is not a dynamic executable,
#     and it names no shared library and no loader;
#  3. it reads the running machine's terminfo database, as the dynamic
#     program does: in a pseudo-terminal (script) it starts, switches the
#     keypad as the terminfo entry of TERM says, for an entry from
#     /lib/terminfo and one from /usr/share/terminfo, draws UTF-8 in a
#     UTF-8 locale that loads (C.UTF-8), and quits on q with status 0;
#  4. where the machine's locale data and character set converters cannot
#     be reached, as on a machine with another glibc, it still draws and
#     reads UTF-8, ISO-8859-1, ISO-8859-15 and KOI8-R by the locale's name
#     (the pty tests' UnreachableLocaleTest, run against it);
#  5. under an address-space limit around what it takes (ulimit -v) it
#     either runs or says in one line that it cannot start, status 1 (the
#     pty tests' ScarceMemoryTest, run against it).
# JOBS sets the builds' parallelism (default: nproc).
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

libraries=$(ldd "$program" 2>&1 || true)
echo "ldd $program: $libraries"
grep -q 'not a dynamic executable' <<<"$libraries" || fail "it is linked dynamically: $libraries"
if command -v readelf >/dev/null; then
  ! readelf -l "$program" | grep -q 'INTERP' || fail "it asks for a dynamic loader"
  ! readelf -d "$program" | grep -q 'NEEDED' || fail "it needs shared libraries"
fi

# Each entry from its own folder of the database, found by the program alone:
# no TERMINFO, no ~/.terminfo.
command -v script >/dev/null || fail "script not found; install bsdutils (util-linux)"
for entry in /lib/terminfo/x/xterm-256color /usr/share/terminfo/s/st-256color; do
  [ -f "$entry" ] || fail "no $entry here (ncurses-base, ncurses-term)"
  term=$(basename "$entry")
  smkx=$(tput -T "$term" smkx) || fail "tput knows no $term"
  status=0
  (sleep 0.3 && printf q && sleep 0.3) |
    env -u TERMINFO -u TERMINFO_DIRS HOME="$work" TERM="$term" LC_ALL=C.UTF-8 \
      timeout 10 script -qfec "$program" /dev/null >"$work/terminal.out" || status=$?
  [ $status -eq 0 ] || fail "TERM=$term in a pseudo-terminal: q gave status $status"
  grep -qF "$smkx" "$work/terminal.out" || fail "TERM=$term: the keypad mode (smkx) of $entry was not sent"
  # The frame's double lines, as UTF-8 (U+2550 and its kin).
  grep -qF $'\xe2\x95' "$work/terminal.out" || fail "TERM=$term, C.UTF-8: no UTF-8 glyph drawn"
  echo "TERM=$term: the menu in UTF-8, the keypad mode from $entry, q ends with status 0"
done

# The locale tests of the pty tests, built in build/ (CI's test step has
# them already), given the static program.
make --no-print-directory build/.kesmir-configured >"$work/tests.log" 2>&1 &&
  cmake --build build --parallel "$JOBS" --target pty_e2e_tests >>"$work/tests.log" 2>&1 ||
  { tail -40 "$work/tests.log"; fail "building the pty tests"; }
KESMIR_PROGRAM=$program build/tests/e2e/pty_e2e_tests --gtest_brief=1 \
  --gtest_filter='Locales/UnreachableLocaleTest.*' >"$work/locale.log" 2>&1 ||
  { cat "$work/locale.log"; fail "the locale's name without locale data or converters"; }
KESMIR_PROGRAM=$program build/tests/e2e/pty_e2e_tests --gtest_brief=1 \
  --gtest_filter='ScarceMemoryTest.*' >"$work/memory.log" 2>&1 ||
  { cat "$work/memory.log"; fail "under an address-space limit"; }
grep -q 'no user namespaces' "$work/locale.log" &&
  echo "(no user namespaces here: LOCPATH hid the locale data, but the converters stayed in reach)"
echo "without locale data or converters: UTF-8, ISO-8859-1, ISO-8859-15 and KOI8-R by the locale's name"
echo "under ulimit -v around what it takes: it runs, or says in one line that it cannot start"
ls -l "$program"
