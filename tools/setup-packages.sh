#!/usr/bin/env bash
# The Debian packages that building, testing, packaging and CI need, named
# here once. Installs whichever are missing when it can (as root, or with
# sudo that asks no password); otherwise stops with the exact apt-get line.
# `make test` and .ci/run run it first. Then it installs xterm.js for the
# picture tests into tests/xtermjs/node_modules (npm ci, from the pinned
# package-lock.json) when node and npm are there and it is not yet.
#
#   bash tools/setup-packages.sh
#
# KESMIR_PACKAGES_NO_INSTALL=1 only reports, never installs (as a user
# without root would see it); KESMIR_PACKAGES_EXTRA adds package names to
# the check (both are how the tests try the script's paths).
# KESMIR_RECONFIGURE_STAMP names a file removed after an install: the
# Makefile's configure stamp, so that CMake looks again for what came.
set -euo pipefail

packages=(
  # building: make run needs only these (Ninja when present)
  cmake ninja-build g++ make pkg-config
  # tests, benchmarks and the terminals they run the program in
  libgtest-dev libbenchmark-dev libvterm-dev libncurses-dev tmux python3 groff dash
  xvfb xdotool x11-utils imagemagick xterm stterm mlterm rxvt-unicode kitty zutty alacritty screen
  fonts-dejavu-core
  # fuzzing, sanitizers and valgrind
  clang libclang-rt-14-dev valgrind
  # the picture tests in xterm.js (tests/xtermjs): node runs it, npm installs it
  nodejs npm
  # house style: the linter and the formatter
  clang-tidy clang-format
  # make package: dpkg-shlibdeps gives the package's Depends, lintian checks it
  dpkg-dev lintian
  # the locale sources from which a single-byte (ISO-8859-1) locale is made
  locales
)
# shellcheck disable=SC2206  # the extra names are split on blanks on purpose
packages+=(${KESMIR_PACKAGES_EXTRA:-})

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# xterm.js for the picture tests, exactly as package-lock.json pins it. A
# failure here stops nothing: those tests are then skipped and say why.
xtermjs_module() {
  local dir=$repo/tests/xtermjs
  if [ -f "$dir/node_modules/@xterm/headless/package.json" ]; then return 0; fi
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    echo "setup-packages: node or npm not found; the xterm.js picture tests will be skipped"
    return 0
  fi
  if [ "${KESMIR_PACKAGES_NO_INSTALL:-}" = 1 ]; then
    echo "setup-packages: xterm.js is not installed; for the picture tests in it, run:"
    echo "  npm ci --prefix tests/xtermjs"
    return 0
  fi
  echo "setup-packages: installing xterm.js for the picture tests: npm ci --prefix tests/xtermjs"
  if ! npm ci --prefix "$dir" --ignore-scripts --no-audit --no-fund --loglevel=error; then
    echo "setup-packages: npm ci failed (see above); the xterm.js picture tests will be skipped"
  fi
}

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup-packages: not a Debian system (no dpkg-query); install the equivalents of:" >&2
  echo "  ${packages[*]}" >&2
  echo "setup-packages: going on; the tests that need a missing one are reported as skipped" >&2
  xtermjs_module
  exit 0
fi

# The names the installed packages provide besides their own: NodeSource's
# nodejs, for one, brings npm with it and conflicts with Debian's npm, which
# apt-get would otherwise install in its place.
provided=" $(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
  sed -n 's/^ii *|//p' | sed 's/ *([^)]*)//g; s/, */ /g' | tr '\n' ' ' || true) "

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q ' installed$' &&
    [[ $provided != *" $package "* ]]; then
    missing+=("$package")
  fi
done
# A single-byte locale for the tests of typed letters read through the
# locale's character set: Debian generates none by default. Made when it
# can be; without it that one test is skipped and says why.
latin1_locale() {
  if locale -a 2>/dev/null | grep -qi '^en_US\.iso88591$'; then return 0; fi
  if [ "${KESMIR_PACKAGES_NO_INSTALL:-}" = 1 ] || [ "$(id -u)" -ne 0 ]; then
    echo "setup-packages: no ISO-8859-1 locale; to test typed letters in one, run:"
    echo "  sudo localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1"
    return 0
  fi
  if localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1 2>/dev/null; then
    echo "setup-packages: made the locale en_US.ISO-8859-1"
  else
    echo "setup-packages: could not make the locale en_US.ISO-8859-1 (localedef failed)"
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-packages: all ${#packages[@]} Debian packages are installed"
  latin1_locale
  xtermjs_module
  exit 0
fi

echo "setup-packages: missing Debian packages: ${missing[*]}"
install=(apt-get install -y --no-install-recommends "${missing[@]}")
as_root=()
if [ "${KESMIR_PACKAGES_NO_INSTALL:-}" = 1 ]; then
  can_install=no
elif [ "$(id -u)" -eq 0 ]; then
  can_install=yes
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  can_install=yes
  as_root=(sudo -n)
else
  can_install=no
fi

if [ $can_install = no ]; then
  echo "setup-packages: installing needs root or sudo without a password; run:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "setup-packages: installing them: ${install[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
if ! "${as_root[@]}" "${install[@]}"; then
  echo "setup-packages: apt-get could not install them (see above); after fixing that, run:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
if [ -n "${KESMIR_RECONFIGURE_STAMP:-}" ]; then rm -f "$KESMIR_RECONFIGURE_STAMP"; fi
echo "setup-packages: installed ${missing[*]}"
latin1_locale
xtermjs_module
