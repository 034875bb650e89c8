#!/usr/bin/env bash
# The house style, as CI keeps it:
#  - clang-tidy over every source in src/ with the build's compile commands
#    (.clang-tidy says which checks), in parallel, every warning an error;
#  - the formatter's dry run (.clang-format) over every C++ file in the tree.
#
#   tools/lint.sh [BUILD_DIR]      both (BUILD_DIR defaults to build)
#   tools/lint.sh --format-only    the formatter's dry run alone
#
# JOBS sets how many clang-tidy processes run at once (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."

# Files still above cognitive complexity 25, checked for everything else.
# Each leaves the list with the change that splits its long functions; a
# file that no longer needs its place here fails the lint until it is taken
# off, so the list stays exact.
EXEMPT_FROM_COMPLEXITY=()

format_check() {
  local files
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files '*.cpp' '*.h')
  else
    files=$(find src tests tools bench fuzz -name '*.cpp' -o -name '*.h' | sort)
  fi
  # shellcheck disable=SC2086  # one file a word
  if clang-format --dry-run --Werror $files; then
    echo "lint: formatting: $(wc -w <<<"$files") files as .clang-format has them"
  else
    echo "lint: formatting: the files above differ from .clang-format; make format mends them" >&2
    return 1
  fi
}

exempt() {
  local file
  for file in "${EXEMPT_FROM_COMPLEXITY[@]}"; do [ "$file" = "$1" ] && return 0; done
  return 1
}

# tidy_one FILE: the file's warnings, or nothing; fails on any warning.
# The compiler's own warnings are the build's to judge (CI builds with
# -Werror); -Wno-error keeps clang's extra ones from failing the lint.
tidy_one() {
  local file=$1
  local out status=0
  if exempt "$file"; then
    out=$(clang-tidy -p "$BUILD" --quiet --extra-arg=-Wno-error --warnings-as-errors='*' \
      --checks=-readability-function-cognitive-complexity "$file" 2>&1) || status=1
    if clang-tidy -p "$BUILD" --quiet --extra-arg=-Wno-error --warnings-as-errors='*' \
      --checks='-*,readability-function-cognitive-complexity' "$file" >/dev/null 2>&1; then
      out+=$'\n'"$file: no function is above complexity 25 any more: take it off EXEMPT_FROM_COMPLEXITY in tools/lint.sh"
      status=1
    fi
  else
    out=$(clang-tidy -p "$BUILD" --quiet --extra-arg=-Wno-error --warnings-as-errors='*' "$file" 2>&1) || status=1
  fi
  if [ $status -ne 0 ]; then
    # Only the findings, not clang-tidy's counts of what it suppressed.
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' <<<"$out" || true
  fi
  return $status
}

tidy_check() {
  local compile_commands=$BUILD/compile_commands.json
  if [ ! -f "$compile_commands" ]; then
    echo "lint: $compile_commands not found: configure first (make)" >&2
    return 1
  fi
  mapfile -t sources < <(find src -name '*.cpp' | sort)
  # A source no target compiles would be checked with guessed flags, and is
  # missing from an explicit source list besides.
  local source unbuilt=0
  for source in "${sources[@]}"; do
    if ! grep -q "\"file\": \"$PWD/$source\"" "$compile_commands"; then
      echo "lint: $source is in no target's source list" >&2
      unbuilt=1
    fi
  done
  [ $unbuilt -eq 0 ] || return 1
  export BUILD
  export -f tidy_one exempt
  export EXEMPT_LIST="${EXEMPT_FROM_COMPLEXITY[*]}"
  if printf '%s\n' "${sources[@]}" |
    xargs -P "${JOBS:-$(nproc)}" -I{} bash -c \
      'EXEMPT_FROM_COMPLEXITY=($EXEMPT_LIST); tidy_one "$1"' _ {}; then
    echo "lint: clang-tidy: ${#sources[@]} sources in src/ clean" \
      "(${#EXEMPT_FROM_COMPLEXITY[@]} exempt from the complexity limit)"
  else
    echo "lint: clang-tidy found the faults above" >&2
    return 1
  fi
}

if [ "${1:-}" = --format-only ]; then
  format_check
  exit
fi
BUILD=$(realpath "${1:-build}")
status=0
tidy_check || status=1
format_check || status=1
exit $status
