#!/usr/bin/env bash
# Makes the pictures of the program's screens in docs/ with the program's
# own code: kesmir-shot runs the menu program on the scripted console with a
# key script and writes the picture a user sees at that point as SVG. Then
# the reference of the library's interface, docs/library.md, from the
# public headers (tools/api_reference.py).
#
#   tools/make-docs.sh BUILD_DIR     (make docs: BUILD_DIR is build)
set -euo pipefail

build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
shot=$build/kesmir-shot
if [ ! -x "$shot" ]; then
  echo "make-docs: $shot is not there; build the project first (make)" >&2
  exit 1
fi
out=$root/docs
mkdir -p "$out"
# A picture is written beside its file and moved over it once whole.
trap 'rm -f "$out"/*.svg.tmp' EXIT

# picture FILE TITLE KEYS [WHERE]: WHERE is --wait N, --at-ms MS or --animate;
# without it, the picture on show when the keys have run out.
picture() {
  local file=$1 title=$2 keys=$3
  shift 3
  "$shot" --keys "$keys" "$@" --title "kesmir: $title" --output "$out/$file.tmp"
  mv "$out/$file.tmp" "$out/$file"
  echo "docs/$file: $title"
}

picture main-menu.svg "the main menu" ""
picture highlight-moved.svg "the highlight moved two lines down" "Down Down"
picture command-screen.svg "the screen of command C" "Down Down Enter"
picture about-screen.svg "the about screen" "Down Down Enter Enter"
# The help screen: F1 shows the about screen, Enter starts the animations;
# times count from that Enter.
picture help-picture.svg "the finished help picture" "F1 Enter" --at-ms 8000
picture finale-last.svg "the last picture of the help screen's finale" "F1 Enter" --at-ms 16800
picture help-animation.svg "the help screen's animations, 17 seconds" "F1 Enter" --animate

python3 "$root/tools/api_reference.py" "$root"
echo "docs/library.md: the library's interface, from include/kesmir/"
