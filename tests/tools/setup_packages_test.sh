#!/usr/bin/env bash
# The package set-up script on the paths a newcomer meets: everything there,
# packages missing where it may not install (forced by its switch, and for
# real as the user nobody), each time naming exactly the missing packages
# in one apt-get line.
#   setup_packages_test.sh tools/setup-packages.sh
set -uo pipefail
script=$(realpath "$1")
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The names in the "sudo apt-get install ..." line of a run's output.
install_line() { sed -n 's/^  sudo apt-get install //p' <<<"$1"; }

# Installed or not, as dpkg sees it.
installed() { dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q ' installed$'; }

# 1. Nothing extra asked: status 0 exactly when nothing is missing, and any
#    package the line names really is missing.
out=$(KESMIR_PACKAGES_NO_INSTALL=1 bash "$script" 2>&1)
got=$?
line=$(install_line "$out")
if [ $got -eq 0 ]; then
  grep -q 'Debian packages are installed' <<<"$out" || fail "status 0 without saying so: $out"
else
  [ -n "$line" ] || fail "status $got without an apt-get line: $out"
  for p in $line; do installed "$p" && fail "named as missing but installed: $p"; done
fi
known_missing=$line

# 2. Two packages that cannot be installed, where installing is not allowed:
#    status 1, and the apt-get line ends with exactly those two.
extra="kesmir-no-such-package-a kesmir-no-such-package-b"
out=$(KESMIR_PACKAGES_NO_INSTALL=1 KESMIR_PACKAGES_EXTRA="$extra" bash "$script" 2>&1)
got=$?
[ $got -eq 1 ] || fail "missing packages gave status $got: $out"
line=$(install_line "$out")
want=$(echo $known_missing $extra)
[ "$(echo $line)" = "$want" ] || fail "apt-get line '$line', wanted '$want'"

# 3. The same for real as the user nobody: not root, and no sudo without a
#    password, so it stops with the line instead of installing. nobody runs
#    a copy of the script, laid out as in the tree, from a folder that anyone
#    may read: the clone's own folder may be one that only its owner can
#    enter (a mktemp -d folder, root's home).
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
  copy=$(mktemp -d "${TMPDIR:-/tmp}/kesmir-setup-test.XXXXXX")
  trap 'rm -rf "$copy"' EXIT
  mkdir "$copy/tools"
  cp "$script" "$copy/tools/setup-packages.sh"
  chmod 755 "$copy" "$copy/tools"
  chmod 644 "$copy/tools/setup-packages.sh"
  if as_nobody test -r "$copy/tools/setup-packages.sh"; then
    out=$(cd / && KESMIR_PACKAGES_EXTRA="$extra" as_nobody bash "$copy/tools/setup-packages.sh" 2>&1)
    got=$?
    [ $got -eq 1 ] || fail "as nobody: status $got: $out"
    line=$(install_line "$out")
    [ "$(echo $line)" = "$want" ] || fail "as nobody: apt-get line '$line', wanted '$want'"
  else
    echo "note: the user nobody cannot reach $copy (a folder above it is closed to others):" \
      "the run as another user is left out"
  fi
else
  echo "note: not root or no setpriv: the run as another user is left out"
fi

[ $status -eq 0 ] && echo "setup-packages: every path named exactly the missing packages"
exit $status
