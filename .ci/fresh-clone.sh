#!/usr/bin/env bash
# A newcomer's first steps, from a fresh clone of this checkout's HEAD:
#  1. with Ninja hidden (a PATH without it) and CXX wrong, make fails;
#  2. make run then builds the program alone, with plain make, and starts
#     it (standard input not a terminal, so it says so and ends at once);
#  3. make then builds everything;
#  4. --help, --version and --bogus answer without a terminal;
#  5. make package gives three packages: kesmir (the program, its manual
#     page), libkesmir1 (the shared library, its shlibs file, the ldconfig
#     trigger), libkesmir-dev (headers, static library, CMake and
#     pkg-config files, the library's manual page), each with its copyright
#     file and changelog, and lintian finds no error or warning in any;
#  6. the library as a program built on it meets it (.ci/library.sh):
#     make install PREFIX=DIR, the README's first example built by its
#     own command with pkg-config alone and run in tmux, the examples built
#     by find_package and by pkg-config with their tests, kesmir as a
#     subdirectory and by FetchContent;
#  7. the formatter's dry run over the tree passes.
# JOBS sets the build's parallelism (default: nproc).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kesmir-fresh.XXXXXX")
trap 'rm -rf "$work"' EXIT
export JOBS="${JOBS:-$(nproc)}"

step() { printf '\n--- fresh clone: %s\n' "$*"; }
fail() {
  echo "fresh clone: FAILED: $*" >&2
  exit 1
}

git clone -q "$root" "$work/kesmir"
cd "$work/kesmir"

# A PATH without Ninja (ninja-build and samu are Ninja too).
hidden=$(bash .ci/path-without.sh "$work/path-without-ninja" ninja ninja-build samu) ||
  fail "no PATH without Ninja"
no_ninja() { env PATH="$hidden" "$@"; }

step "CXX=/nonexistent make fails and leaves no trap"
if no_ninja env CXX=/nonexistent make >"$work/bad-cxx.log" 2>&1; then
  fail "make with CXX=/nonexistent succeeded"
fi
grep -q 'configuring failed' "$work/bad-cxx.log" || fail "no advice after the failed configure"
[ ! -e build/CMakeCache.txt ] || fail "the failed configure left build/CMakeCache.txt"
[ ! -e build/.kesmir-configured ] || fail "the failed configure left its stamp"
echo "make failed as it should, and left no cache"

step "make run without Ninja builds the program alone"
status=0
no_ninja make run </dev/null >"$work/run.log" 2>&1 || status=$?
[ $status -ne 0 ] || fail "make run with no terminal succeeded"
grep -q '^kesmir: standard input and output must be a terminal$' "$work/run.log" ||
  { cat "$work/run.log"; fail "make run did not start the program"; }
grep -qx 'CMAKE_GENERATOR:INTERNAL=Unix Makefiles' build/CMakeCache.txt || fail "not plain make"
[ -x build/kesmir ] || fail "no build/kesmir"
built_tests=$(find build/tests -type f -name '*_tests' 2>/dev/null)
[ -z "$built_tests" ] || fail "make run built tests: $built_tests"
echo "build/kesmir built with Unix Makefiles, no test built; it started and said: no terminal"

step "make builds everything"
no_ninja make >"$work/make.log" 2>&1 || { tail -40 "$work/make.log"; fail "make failed"; }
[ -x build/tests/app_tests ] || fail "make built no tests"
echo "make succeeded after the failed first try"

step "--help, --version and --bogus without a terminal"
# expect STATUS STDOUT_REGEX STDERR_REGEX ARG
expect() {
  local want=$1 out_regex=$2 err_regex=$3 got=0
  shift 3
  build/kesmir "$@" </dev/null >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "kesmir $*: status $got, wanted $want"
  if [ -n "$out_regex" ]; then
    grep -qE "$out_regex" "$work/out" || fail "kesmir $*: standard output: $(cat "$work/out")"
  else
    [ ! -s "$work/out" ] || fail "kesmir $*: standard output not empty"
  fi
  if [ -n "$err_regex" ]; then
    grep -qE "$err_regex" "$work/err" || fail "kesmir $*: standard error: $(cat "$work/err")"
  else
    [ ! -s "$work/err" ] || fail "kesmir $*: standard error not empty: $(cat "$work/err")"
  fi
  echo "kesmir $*: status $got"
}
expect 0 '^Usage: kesmir \[--help \| --version\]$' '' --help
expect 0 '^Usage: kesmir' '' -h
expect 0 '^kesmir 1\.0$' '' --version
expect 2 '' "^kesmir: unknown argument '--bogus'; see kesmir --help$" --bogus
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "--bogus: more than one line"

step "make package and the contents of its packages"
no_ninja make package >"$work/package.log" 2>&1 || { tail -40 "$work/package.log"; fail "make package"; }
packages=build-package/package
# contains DEB PATH...: the package holds every path.
contains() {
  local deb=$1 contents path
  shift
  contents=$(dpkg-deb -c "$deb")
  for path in "$@"; do
    grep -qE " $path( -> .*)?\$" <<<"$contents" || { echo "$contents"; fail "$deb lacks $path"; }
  done
  echo "$deb: $(wc -l <<<"$contents") entries, $* among them"
}
deb=$(ls $packages/kesmir_*.deb)
library_deb=$(ls $packages/libkesmir1_*.deb)
development_deb=$(ls $packages/libkesmir-dev_*.deb)
libdir=./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
contains "$deb" ./usr/bin/kesmir ./usr/share/man/man1/kesmir.1.gz ./usr/share/doc/kesmir/copyright \
  ./usr/share/doc/kesmir/changelog.gz
contains "$library_deb" "$libdir/libkesmir.so.1" ./usr/share/doc/libkesmir1/copyright \
  ./usr/share/doc/libkesmir1/changelog.gz
contains "$development_deb" ./usr/include/kesmir/kesmir.h ./usr/include/kesmir/terminal.h \
  "$libdir/libkesmir.so" "$libdir/libkesmir.a" "$libdir/cmake/kesmir/kesmirConfig.cmake" \
  "$libdir/pkgconfig/kesmir.pc" ./usr/share/man/man3/kesmir.3.gz \
  ./usr/share/doc/libkesmir-dev/copyright ./usr/share/doc/libkesmir-dev/library.md
! dpkg-deb -c "$development_deb" | grep -E 'include/kesmir/(linux_terminal|renderer|tty)\.h' ||
  fail "a private header is in $development_deb"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "Depends without libc6: '$depends'"
! grep -q libkesmir <<<"$depends" || fail "the program depends on the library: '$depends'"
echo "kesmir Depends: $depends"
grep -q '^libkesmir1 (= 1' <<<"$(dpkg-deb -f "$development_deb" Depends)" ||
  fail "libkesmir-dev does not depend on libkesmir1 of its version"
dpkg-deb --ctrl-tarfile "$library_deb" | tar -xO ./triggers | grep -qx 'activate-noawait ldconfig' ||
  fail "libkesmir1 does not activate the ldconfig trigger"
dpkg-deb --ctrl-tarfile "$library_deb" | tar -xO ./shlibs | grep -q '^libkesmir 1 libkesmir1' ||
  fail "libkesmir1 has no shlibs line for libkesmir.so.1"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/kesmir.1.gz | gzip -t ||
  fail "the manual page in the package is not gzip"

step "lintian: no error or warning tag in any package"
command -v lintian >/dev/null || fail "lintian not found; install lintian (bash tools/setup-packages.sh)"
# Root is told that lintian would rather not run as root; that note is not a tag.
for package in "$deb" "$library_deb" "$development_deb"; do
  status=0
  lintian --fail-on error,warning "$package" >"$work/lintian.log" 2>&1 || status=$?
  cat "$work/lintian.log"
  tags=$(grep -E '^[EW]: ' "$work/lintian.log" || true)
  [ -z "$tags" ] || fail "lintian tags $package: $tags"
  [ $status -eq 0 ] || fail "lintian ended with status $status on $package"
  echo "lintian: no error or warning tag in $package"
done

step "the library as a program built on it meets it"
no_ninja bash .ci/library.sh || fail "the library (.ci/library.sh)"

step "formatter dry run over the tree"
bash tools/lint.sh --format-only

echo
echo "fresh clone: every step as a newcomer would meet it passed"
