#!/usr/bin/env bash
# The house style, as CI keeps it:
#  - clang-tidy over every C++ source of the tree (src/, tools/, bench/,
#    fuzz/, tests/ and examples/, the public headers with them) with the
#    compile commands of the build that compiles it
#    (.clang-tidy says which checks; tests/.clang-tidy leaves the complexity
#    limit out for the tests), in parallel, every warning an error;
#  - the formatter's dry run (.clang-format) over every C++ file in the tree,
#    and over nothing else.
#
#   tools/lint.sh [BUILD_DIR]      both (BUILD_DIR defaults to build)
#   tools/lint.sh --format-only    the formatter's dry run alone
#
# The benchmarks and the fuzz targets are built only by their own presets;
# their compile commands come from a configure of their own, with clang++,
# into BUILD_DIR/lint-bench-fuzz (nothing is built there).
# JOBS sets how many clang-tidy processes run at once (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."

# The tree's C++ files: the sources alone (`sources`) or the headers too
# (`all`), from git where this is a clone, otherwise from the source folders.
cxx_files() {
  local patterns=('*.cpp') names=(-name '*.cpp')
  if [ "$1" = all ]; then
    patterns+=('*.h')
    names+=(-o -name '*.h')
  fi
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- "${patterns[@]}"
  else
    find include src tests tools bench fuzz examples -type f \( "${names[@]}" \) | sort
  fi
}

format_check() {
  local files
  files=$(cxx_files all)
  # shellcheck disable=SC2086  # one file a word
  if clang-format --dry-run --Werror $files; then
    echo "lint: formatting: $(wc -w <<<"$files") files as .clang-format has them"
  else
    echo "lint: formatting: the files above differ from .clang-format; make format mends them" >&2
    return 1
  fi
}

# The build whose compile commands hold a source.
build_of() {
  case $1 in
    bench/* | fuzz/*) echo "$BUILD/lint-bench-fuzz" ;;
    *) echo "$BUILD" ;;
  esac
}

# tidy_one FILE: the file's warnings, or nothing; fails on any warning.
# The compiler's own warnings are the build's to judge (CI builds with
# -Werror); -Wno-error keeps clang's extra ones from failing the lint.
tidy_one() {
  local file=$1 build
  local out status=0
  build=$(build_of "$file")
  out=$(clang-tidy -p "$build" --quiet --extra-arg=-Wno-error --warnings-as-errors='*' "$file" 2>&1) || status=1
  if [ $status -ne 0 ]; then
    # Only the findings, not clang-tidy's counts of what it suppressed.
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' <<<"$out" || true
  fi
  return $status
}

# The compile commands of the benchmarks and the fuzz targets: a configure
# alone, with clang++ (the fuzz targets need it), the tests left out.
configure_bench_fuzz() {
  local dir=$BUILD/lint-bench-fuzz generator=()
  if ! command -v clang++ >/dev/null; then
    echo "lint: clang++ not found: it gives the fuzz targets' compile commands; install clang (bash tools/setup-packages.sh)" >&2
    return 1
  fi
  if command -v ninja >/dev/null && [ ! -f "$dir/CMakeCache.txt" ]; then generator=(-G Ninja); fi
  cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ -DKESMIR_BENCH=ON \
    -DKESMIR_FUZZ=ON -DKESMIR_TESTS=OFF >"$dir.log" 2>&1 ||
    { cat "$dir.log" >&2; echo "lint: configuring $dir failed" >&2; return 1; }
}

tidy_check() {
  if [ ! -f "$BUILD/compile_commands.json" ]; then
    echo "lint: $BUILD/compile_commands.json not found: configure first (make)" >&2
    return 1
  fi
  configure_bench_fuzz || return 1
  mapfile -t sources < <(cxx_files sources)
  # A source no target compiles would be checked with guessed flags, and is
  # missing from an explicit source list besides.
  local source unbuilt=0
  for source in "${sources[@]}"; do
    if ! grep -q "\"file\": \"$PWD/$source\"" "$(build_of "$source")/compile_commands.json"; then
      echo "lint: $source is in no target's source list" >&2
      unbuilt=1
    fi
  done
  [ $unbuilt -eq 0 ] || return 1
  export BUILD
  export -f tidy_one build_of
  if printf '%s\n' "${sources[@]}" |
    xargs -P "${JOBS:-$(nproc)}" -I{} bash -c 'tidy_one "$1"' _ {}; then
    echo "lint: clang-tidy: ${#sources[@]} sources in src/, tools/, bench/, fuzz/, tests/ and examples/ clean" \
      "(none exempt from the complexity limit)"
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
