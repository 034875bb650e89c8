#!/usr/bin/env bash
# The reliability steps of CI, run after the plain tests:
#   1. the whole test suite built with AddressSanitizer and UBSan (preset asan);
#   2. the soak (10,000 passes of the main cycle) with its figures shown, in the
#      plain build and in the sanitizer build;
#   3. valgrind memcheck over one scripted session of the console model, and
#      over the real program on a pseudo-terminal: no errors, no leaks;
#   4. the fuzz targets for a bounded time (fuzz/run.sh SECONDS).
# Every step must pass; the figures are repeated in a summary at the end.
#
# Environment: FUZZ_SECONDS (default 60) bounds the fuzzing; JOBS the build
# parallelism (default: the number of processors); PLAIN_BUILD the plain
# build's directory (default build, which `make test` has just built).
# LOG_DIR where the logs go (default build-reliability).
# Needs the packages tools/setup-packages.sh names (.ci/run runs it first).
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
JOBS="${JOBS:-$(nproc)}"
PLAIN_BUILD="${PLAIN_BUILD:-build}"
logs="${LOG_DIR:-build-reliability}"
mkdir -p "$logs"
summary=()

step() { printf '\n=== %s\n' "$*"; }

# ---------------------------------------------------------------------------
step "sanitizer build: AddressSanitizer + UndefinedBehaviorSanitizer"
# Any finding ends the test that made it, with a stack; leaks are checked at
# every test program's exit.
sanitizer_env=(
  ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1"
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS"
# The tests in X11 emulators run the same program the pty and tmux tests run
# under the sanitizers, and take minutes at a time: they run once, in the
# plain build. valgrind cannot run a program built with the sanitizers: the
# plain build's program is the one it checks, below. The soak runs on its
# own, below, with its figures.
env "${sanitizer_env[@]}" ctest --preset asan --parallel "$JOBS" --label-exclude "x11|valgrind" \
  --exclude-regex '^SoakTest\.'
summary+=("sanitizers: every test but the X11 emulators' and valgrind's passed under AddressSanitizer + UBSan (build-asan)")

# ---------------------------------------------------------------------------
step "soak: 10,000 passes of the main cycle"
make build BUILD_DIR="$PLAIN_BUILD" JOBS="$JOBS" >/dev/null
for build in "$PLAIN_BUILD" build-asan; do
  name="$(basename "$build")"
  echo "--- $name"
  env "${sanitizer_env[@]}" "$build/tests/app_tests" --gtest_filter='SoakTest.*' --gtest_brief=1 \
    | tee "$logs/soak-$name.log"
  while IFS= read -r line; do summary+=("$name $line"); done < <(grep '^soak:' "$logs/soak-$name.log")
done

# ---------------------------------------------------------------------------
step "valgrind memcheck over one scripted session"
valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
  --errors-for-leak-kinds=all --track-origins=yes \
  "$PLAIN_BUILD/tests/app_tests" --gtest_filter='SessionTest.*' 2>&1 | tee "$logs/valgrind.log"
# With a pipe the exit status is the first failing one: valgrind's (99 for
# errors or leaks) or the test's own.
grep -q 'ERROR SUMMARY: 0 errors' "$logs/valgrind.log"
grep -q 'All heap blocks were freed -- no leaks are possible' "$logs/valgrind.log"
summary+=("valgrind: $(grep -o 'total heap usage:.*' "$logs/valgrind.log" | head -1); 0 errors, no leaks")
# The real program, started under valgrind (which keeps a real-time signal
# for itself), through a scripted session on a played terminal.
ctest --test-dir "$PLAIN_BUILD" -L valgrind --output-on-failure | tee "$logs/valgrind-program.log"
grep -q '100% tests passed' "$logs/valgrind-program.log"
summary+=("valgrind: the program itself on a pseudo-terminal, 0 errors")

# ---------------------------------------------------------------------------
step "fuzzing for a bounded time: fuzz/run.sh ${FUZZ_SECONDS}"
JOBS=$JOBS bash fuzz/run.sh "$FUZZ_SECONDS" 2>&1 | tee "$logs/fuzz.log"
# One line a target: "<target>: N executions in S s, no failures", and the
# share of its library lines the run reached.
while IFS= read -r line; do summary+=("fuzz: $line"); done < <(grep -E ' executions in | lines reached' "$logs/fuzz.log" || true)

# ---------------------------------------------------------------------------
step "reliability summary"
printf '%s\n' "${summary[@]}"
