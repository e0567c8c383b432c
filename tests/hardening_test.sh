#!/usr/bin/env bash
# hardening_test.sh — checks built programs for the distribution's hardening (hardening-check).
#
# Usage: tests/hardening_test.sh PROGRAM|PACKAGE.deb...
# hardening-check (devscripts) must find PIE, the stack protector, RELRO, immediate binding and
# control-flow protection. Its line on fortified functions is judged here instead: it counts only
# the functions of its own table, which lacks explicit_bzero, the one call of the program that
# _FORTIFY_SOURCE turns into a checked one (__explicit_bzero_chk); the program's memcpy, memmove
# and memset come from the C++ library's builtins, which fortification never wraps, and its read
# and poll calls have sizes the compiler cannot know. So that line says "no" for every build. A
# checked call of the C library in the program shows that the fortified headers were in effect.
set -uo pipefail

(($#)) || { echo "usage: $0 PROGRAM|PACKAGE.deb..." >&2 && exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/checks.sh"

fortified_calls() { # the checked C library functions PROGRAM calls, beyond the stack protector's
  nm -D --undefined-only "$1" 2>/dev/null | awk '{ print $2 }' | sed 's/@.*//' |
    grep -E '^__[a-z0-9_]+_chk$' | grep -vx '__stack_chk_fail'
}

for given in "$@"; do
  program=$given
  if [[ $given == *.deb ]]; then
    root=$work/$(basename "$given" .deb)
    dpkg-deb -x "$given" "$root"
    program=$root/usr/bin/snorkelbun
  fi
  hardening-check --nofortify "$program"
  status=$?
  check "hardening-check finds everything but the fortified functions in $given" [ "$status" -eq 0 ]
  calls=$(fortified_calls "$program" | paste -sd ' ')
  check "$given calls fortified C library functions (${calls:-none})" [ -n "$calls" ]
done

checks_summary hardening_test
