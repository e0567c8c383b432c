#!/usr/bin/env bash
# sample_session.sh — prints a session with the program, typed answers marked, for the README.
#
# Usage: tools/sample_session.sh PROGRAM
# The answers are fed one more at a time; what the program writes before it reads the next
# answer is shown, then that answer on a line marked "▸ " and ended by "⏎" (the Enter key).
# Runs of blank lines are shortened to one. The counts are 0, so the session is always the same.
# With SNORKELBUN_PROGRAM_LAUNCHER set (an emulator, say), the program is run through it.
set -euo pipefail

program=${1:?usage: $0 PROGRAM}
run=(${SNORKELBUN_PROGRAM_LAUNCHER:+"$SNORKELBUN_PROGRAM_LAUNCHER"} "$program")
answers=(yes "" 0 0 0 "my dog")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

input=
shown=0
: >"$work/before"
for ((i = 0; i <= ${#answers[@]}; i++)); do
  printf '%s' "$input" | "${run[@]}" >"$work/out" 2>&1
  if ! cmp -s -n "$shown" "$work/before" "$work/out"; then
    echo "$0: the program's output changed with the answers that followed" >&2
    exit 1
  fi
  tail -c +$((shown + 1)) "$work/out"
  shown=$(($(wc -c <"$work/out")))
  cp "$work/out" "$work/before"
  if ((i < ${#answers[@]})); then
    printf '▸ %s⏎\n' "${answers[i]}"
    input+="${answers[i]}"$'\n'
  fi
done | cat -s
