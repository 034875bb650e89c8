#!/usr/bin/env bash
# Builds the fuzz targets with the fuzz preset (clang++, libFuzzer, ASan and
# UBSan; build dir build-fuzz) and runs each of them on its checked-in corpus,
# sharing SECONDS (default 60) between them. Prints the executions each one
# did; fails on any crash, sanitizer report, broken check or hang.
#
# New inputs the fuzzer finds go to build-fuzz/corpus/<target> (kept between
# runs, never into the source tree); a failing input is written to
# build-fuzz/artifacts/<target>/ and its log shown. The libraries are built
# with coverage mapping: where llvm-profdata and llvm-cov are installed, the
# share of the libraries' lines each run reached is printed too (the report
# goes to build-fuzz/coverage/<target>.txt).
set -euo pipefail

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

targets=(key_decoder_fuzz console_toolkit_fuzz)
# Longest input per target: long enough for deep streams and call sequences,
# short enough for many executions per second.
declare -A max_len=([key_decoder_fuzz]=2048 [console_toolkit_fuzz]=1024)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "${JOBS:-$(nproc)}" --target "${targets[@]}"

# report_coverage TARGET PROFILE: the lines of src/ the run reached.
report_coverage() {
  local profdata llvm_cov
  profdata=$(command -v llvm-profdata || command -v llvm-profdata-14 || true)
  llvm_cov=$(command -v llvm-cov || command -v llvm-cov-14 || true)
  if [ -z "$profdata" ] || [ -z "$llvm_cov" ] || [ ! -s "$2" ]; then
    echo "$1: coverage not reported (llvm-profdata or llvm-cov not found, or no profile)"
    return
  fi
  "$profdata" merge -sparse "$2" -o "${2%.profraw}.profdata"
  "$llvm_cov" report "build-fuzz/fuzz/$1" -instr-profile="${2%.profraw}.profdata" \
    "$root/src" >"build-fuzz/coverage/$1.txt"
  local total
  total=$(awk '$1 == "TOTAL" { print $(NF-3) }' "build-fuzz/coverage/$1.txt")
  echo "$1: ${total:-?} of its library lines reached (build-fuzz/coverage/$1.txt)"
}

each=$((seconds / ${#targets[@]}))
((each >= 1)) || each=1

status=0
for target in "${targets[@]}"; do
  work=build-fuzz/corpus/$target
  artifacts=build-fuzz/artifacts/$target
  log=build-fuzz/$target.log
  profile=build-fuzz/coverage/$target.profraw
  mkdir -p "$work" "$artifacts" build-fuzz/coverage
  rm -f "$profile"
  # -timeout: one input taking this long is a hang, and fails the run.
  if LLVM_PROFILE_FILE=$profile build-fuzz/fuzz/$target -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 \
      -max_len="${max_len[$target]}" -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${runs:-?} executions in ${each} s, no failures"
    report_coverage "$target" "$profile"
  else
    tail -n 60 "$log"
    echo "$target: FAILED (log: $log, input: $artifacts/)"
    status=1
  fi
done
exit $status
