#!/usr/bin/env bash
# On a real pseudo-terminal (script(1)), --help, --version and a bad
# argument send the terminal nothing but their text: no escape sequence, no
# mode changed (stty -g the same before and after).
#   command_line_tty_test.sh SCRIPT KESMIR
set -uo pipefail
script_program=$1
kesmir=$2
status=0

for argument in --bogus --help --version; do
  # TERM is set so the program would have drawn, had it started.
  # A program that started the menu instead would wait for keys: timeout ends it.
  log=$(TERM=xterm-256color timeout 10 "$script_program" -q -e -c \
    "stty -g; '$kesmir' '$argument' >/dev/null 2>/dev/null </dev/null; '$kesmir' '$argument' 2>&1; echo \"status=\$?\"; stty -g" \
    /dev/null </dev/null | tr -d '\r')
  before=$(printf '%s\n' "$log" | head -n 1)
  after=$(printf '%s\n' "$log" | tail -n 1)
  if [ -z "$before" ] || [ "$before" != "$after" ]; then
    echo "$argument: the terminal's modes changed: '$before' then '$after'"
    status=1
  fi
  if printf '%s' "$log" | grep -q $'\e'; then
    echo "$argument: escape sequences reached the terminal:"
    printf '%s\n' "$log" | od -c | head -20
    status=1
  fi
  case $argument in
    --bogus) want='status=2' ;;
    *) want='status=0' ;;
  esac
  if ! printf '%s\n' "$log" | grep -qx "$want"; then
    echo "$argument: wanted $want in:"
    printf '%s\n' "$log"
    status=1
  fi
done
[ $status -eq 0 ] && echo "the terminal was left as it was by --bogus, --help and --version"
exit $status
