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
#
# A static PIE (the Makefile's own builds) has no dynamic symbols, which hardening-check reads,
# so it is checked from its ELF headers and its code instead, unstripped: PIE, RELRO, immediate
# binding and the IBT and SHSTK marks from the headers; the stack protector, the stack clash
# probes and the fortified wipe from functions of the program's own that must have them (the
# stack protector guards the process guard's buffers, the probes its 4 KiB read of /proc, and
# the one wipe is a checked explicit_bzero).
set -uo pipefail

(($#)) || { echo "usage: $0 PROGRAM|PACKAGE.deb..." >&2 && exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/checks.sh"

fortified_calls() { # the checked C library functions PROGRAM calls, beyond the stack protector's
  nm -D --undefined-only "$1" 2>/dev/null | awk '{ print $2 }' | sed 's/@.*//' |
    grep -E '^__[a-z0-9_]+_chk$' | grep -vx '__stack_chk_fail'
}

static_pie() { # true when PROGRAM is a PIE with no dynamic loader
  readelf -h "$1" 2>/dev/null | grep -q 'Type: *DYN' && ! readelf -l "$1" | grep -q INTERP
}

# in_function PROGRAM FUNCTION PATTERN: the disassembly of the function named FUNCTION (as
# objdump -C prints it) has an instruction matching PATTERN.
in_function() {
  objdump -d -C --no-show-raw-insn "$1" |
    awk -v f="<$2>:" -v p="$3" '/^[0-9a-f]+ <.*>:$/ { inside = index($0, f) > 0 }
      inside && $0 ~ p { found = 1 } END { exit !found }'
}

check_static_pie() { # PROGRAM GIVEN: the protections of a static PIE, from its headers and code
  local program=$1 given=$2
  check "$given is a static PIE" static_pie "$program"
  check "$given has RELRO" bash -c "readelf -l '$program' | grep -q GNU_RELRO"
  check "$given binds immediately" bash -c "readelf -d '$program' | grep -q 'FLAGS.*BIND_NOW'"
  check "$given is marked for IBT and SHSTK" \
    bash -c "readelf -n '$program' | grep -q 'x86 feature: IBT, SHSTK'"
  check "$given protects its stack" \
    in_function "$program" 'refuse_dumps_and_tracing(int)' 'call.*<__stack_chk_fail>'
  check "$given probes its stack against clashes" \
    in_function "$program" '(anonymous namespace)::tracer_in(char const*)' 'or[q]? +\$0x0,.*\(%rsp\)'
  check "$given wipes with the fortified explicit_bzero" \
    in_function "$program" 'wipe(void*, unsigned long)' '(call|jmp).*<__explicit_bzero_chk>'
}

for given in "$@"; do
  program=$given
  if [[ $given == *.deb ]]; then
    root=$work/$(basename "$given" .deb)
    dpkg-deb -x "$given" "$root"
    program=$root/usr/bin/snorkelbun
  fi
  if static_pie "$program"; then
    check_static_pie "$program" "$given"
    continue
  fi
  hardening-check --nofortify "$program"
  status=$?
  check "hardening-check finds everything but the fortified functions in $given" [ "$status" -eq 0 ]
  calls=$(fortified_calls "$program" | paste -sd ' ')
  check "$given calls fortified C library functions (${calls:-none})" [ -n "$calls" ]
done

checks_summary hardening_test
