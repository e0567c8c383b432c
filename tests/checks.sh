# checks.sh — the counting of passed and failed checks for the test scripts, which source it.
# shellcheck shell=bash
#
#   check DESCRIPTION COMMAND...   runs COMMAND; prints "ok: DESCRIPTION" when it succeeds,
#                                  "FAILED: DESCRIPTION" otherwise, and counts which
#   checks_summary NAME            prints "NAME: N passed, M failed"; fails when any check did

passed=0
failed=0

check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1)) && echo "ok: $what"
  else
    failed=$((failed + 1)) && echo "FAILED: $what"
  fi
}

checks_summary() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
