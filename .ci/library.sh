#!/usr/bin/env bash
# The library as a program built on it meets it, from this checkout (the
# fresh-clone step runs it in its clone, once make has built everything):
#  1. make install PREFIX=DIR; the shared library exports only kesmir::
#     names (nm -D) and has its soname;
#  2. the README's first example, taken from the README with the command
#     the README gives, builds with DIR/include and pkg-config alone and
#     runs in tmux: the framed menu, a name read back, the terminal handed
#     back on q, on Ctrl-C and on SIGTERM (the e2e tests' HelloWayOutTest,
#     given that program);
#  3. the examples build against DIR by find_package(kesmir) and by
#     pkg-config (examples/Makefile), warnings as errors; each build's tests
#     on the scripted backend pass, and each build's programs pass the e2e
#     tests of the examples in tmux;
#  4. a program that takes kesmir in as a subdirectory and by FetchContent
#     (tests/consumer) gets the library alone: configured without gzip on
#     PATH, no build type set for it, no test, no CPack, no program or tool
#     of kesmir's built, and its hello linked with libkesmir.a.
# JOBS sets the builds' parallelism (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export JOBS="${JOBS:-$(nproc)}"
work=$(mktemp -d "${TMPDIR:-/tmp}/kesmir-library.XXXXXX")
trap 'rm -rf "$work"' EXIT

step() { printf '\n--- library: %s\n' "$*"; }
fail() {
  echo "library: FAILED: $*" >&2
  exit 1
}
# quietly LOG COMMAND...: the command's output in LOG, shown when it fails.
quietly() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -40 "$log"; return 1; }
}

prefix=$work/prefix
step "make install PREFIX=DIR"
quietly "$work/install.log" make --no-print-directory install PREFIX="$prefix" ||
  fail "make install"
shared=$(find "$prefix" -name libkesmir.so.1)
[ -n "$shared" ] || fail "no libkesmir.so.1 under $prefix"
libdir=$(dirname "$shared")
outside=$(nm -D --defined-only -C "$shared" | cut -d' ' -f3- |
  grep -v -E '^((typeinfo|typeinfo name|vtable) for )?kesmir::' || true)
[ -z "$outside" ] || fail "libkesmir.so.1 exports names outside kesmir: $outside"
echo "nm -D: $(nm -D --defined-only "$shared" | wc -l) symbols, every one a kesmir:: name"
readelf -d "$shared" | grep -q '(SONAME).*\[libkesmir.so.1\]' || fail "no soname libkesmir.so.1"
export PKG_CONFIG_PATH=$libdir/pkgconfig
echo "pkg-config --cflags --libs kesmir: $(pkg-config --cflags --libs kesmir)"

# The e2e tests run the programs built here in tmux.
e2e=build/tests/e2e/e2e_tests
quietly "$work/e2e.log" cmake --build build --parallel "$JOBS" --target e2e_tests ||
  fail "building the e2e tests"
# in_tmux FOLDER FILTER: the e2e tests of FILTER on the programs in FOLDER.
in_tmux() {
  KESMIR_EXAMPLES=$1 LD_LIBRARY_PATH=$libdir "$e2e" --gtest_brief=1 --gtest_filter="$2" \
    >"$work/tmux.log" 2>&1 || { cat "$work/tmux.log"; return 1; }
  echo "in tmux, the programs in $1: $(grep -E '^\[  PASSED' "$work/tmux.log")"
}

step "the README's first example, with DIR/include and pkg-config alone"
outside=$work/outside
mkdir -p "$outside"
sed -n '/^## Build your own program$/,/^## /p' README.md |
  awk '/^```cpp$/ { on = 1; next } /^```$/ && on { exit } on' >"$outside/hello.cpp"
cmp -s "$outside/hello.cpp" examples/hello/hello.cpp || fail "the README's example is not hello.cpp"
command=$(grep -E '^    c\+\+ .*pkg-config --cflags --libs kesmir' README.md | head -1 | sed 's/^ *//')
[ -n "$command" ] || fail "the README gives no command that builds its example"
echo "$command"
(cd "$outside" && bash -c "$command") || fail "the README's command failed"
ldd "$outside/hello" | grep -q "libkesmir.so.1 => $libdir/" ||
  env LD_LIBRARY_PATH="$libdir" ldd "$outside/hello" | grep -q "libkesmir.so.1 => $libdir/" ||
  fail "hello is not linked with $libdir/libkesmir.so.1"
in_tmux "$outside" 'WaysOut/HelloWayOutTest.*' || fail "the README's example in tmux"

step "the examples by find_package(kesmir)"
by_cmake=$work/examples-cmake
quietly "$work/examples-cmake.log" cmake -S examples -B "$by_cmake" -D CMAKE_PREFIX_PATH="$prefix" \
  -D CMAKE_CXX_FLAGS="-Wall -Wextra -Werror" || fail "configuring the examples"
grep -q "^kesmir_DIR:PATH=$prefix/" "$by_cmake/CMakeCache.txt" || fail "kesmir not found in $prefix"
quietly "$work/examples-cmake.log" cmake --build "$by_cmake" --parallel "$JOBS" ||
  fail "building the examples"
quietly "$work/examples-ctest.log" ctest --test-dir "$by_cmake" --output-on-failure ||
  fail "the examples' tests"
echo "$(grep -E 'tests passed' "$work/examples-ctest.log")"
in_tmux "$by_cmake" '*HelloWayOutTest.*:ExampleInTmux.*' || fail "the examples in tmux"

step "the examples by pkg-config"
by_pc=$work/examples-pc
quietly "$work/examples-pc.log" env LD_LIBRARY_PATH="$libdir" make -C examples BUILD="$by_pc" \
  CXXFLAGS="-O2 -Wall -Wextra -Werror" all test || fail "the examples by pkg-config"
echo "$(grep -E '^\[  PASSED' "$work/examples-pc.log")"
in_tmux "$by_pc" '*HelloWayOutTest.*:ExampleInTmux.*' || fail "the examples in tmux"

step "kesmir as a subdirectory and by FetchContent: the library alone"
no_gzip=$(bash .ci/path-without.sh "$work/path-without-gzip" gzip) || fail "no PATH without gzip"
for by in subdirectory fetch; do
  build=$work/consumer-$by
  quietly "$work/consumer-$by.log" env PATH="$no_gzip" cmake -S tests/consumer -B "$build" \
    -D KESMIR_BY="$by" -D KESMIR_SOURCE="$root" -D KESMIR_COMMIT="$(git rev-parse HEAD)" ||
    fail "configuring the consumer ($by)"
  quietly "$work/consumer-$by-build.log" env PATH="$no_gzip" cmake --build "$build" \
    --parallel "$JOBS" || fail "building the consumer ($by)"
  grep -q '^CMAKE_BUILD_TYPE:STRING=$' "$build/CMakeCache.txt" || fail "$by: a build type was set"
  [ ! -e "$build/CPackConfig.cmake" ] || fail "$by: kesmir's packaging came along"
  tests=$(ctest --test-dir "$build" -N | grep -c 'Test *#' || true)
  [ "$tests" -eq 0 ] || fail "$by: $tests of kesmir's tests came along"
  programs=$(find "$build" -type f -perm -u+x -newer "$build/CMakeCache.txt" \
    \( -name 'kesmir*' -o -name '*_tests' -o -name 'hello' \) -printf '%f\n' | sort | tr '\n' ' ')
  [ "$programs" = "hello " ] || fail "$by: built $programs, not hello alone"
  ! ldd "$build/hello" | grep -q libkesmir || fail "$by: hello needs libkesmir.so"
  status=0
  "$build/hello" </dev/null >/dev/null 2>"$work/hello.err" || status=$?
  [ $status -eq 1 ] && grep -qx 'hello: standard input and output must be a terminal' "$work/hello.err" ||
    fail "$by: hello without a terminal gave $status: $(cat "$work/hello.err")"
  echo "$by: hello built with libkesmir.a alone; no build type, test, package or tool of kesmir's"
done

echo
echo "library: installed, found both ways, taken in both ways, its examples run"
