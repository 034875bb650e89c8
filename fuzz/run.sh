#!/usr/bin/env bash
# Builds the fuzz targets with the fuzz preset (clang++, libFuzzer, ASan and
# UBSan; build dir build-fuzz) and runs each of them on its checked-in corpus,
# sharing SECONDS (default 60) between them. Prints the executions each one
# did; fails on any crash, sanitizer report, broken check or hang.
#
# New inputs the fuzzer finds go to build-fuzz/corpus/<target> (kept between
# runs, never into the source tree); a failing input is written to
# build-fuzz/artifacts/<target>/ and its log shown.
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
cmake --build --preset fuzz --target "${targets[@]}"

each=$((seconds / ${#targets[@]}))
((each >= 1)) || each=1

status=0
for target in "${targets[@]}"; do
  work=build-fuzz/corpus/$target
  artifacts=build-fuzz/artifacts/$target
  log=build-fuzz/$target.log
  mkdir -p "$work" "$artifacts"
  # -timeout: one input taking this long is a hang, and fails the run.
  if build-fuzz/fuzz/$target -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 \
      -max_len="${max_len[$target]}" -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${runs:-?} executions in ${each} s, no failures"
  else
    tail -n 60 "$log"
    echo "$target: FAILED (log: $log, input: $artifacts/)"
    status=1
  fi
done
exit $status
