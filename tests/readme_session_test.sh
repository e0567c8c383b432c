#!/usr/bin/env bash
# readme_session_test.sh — checks that the README's sample session is what the program writes now.
#
# Usage: tests/readme_session_test.sh PROGRAM README
# The session is the fenced block after the line "<!-- sample session -->"; on a difference,
# regenerate it with tools/sample_session.sh.
set -euo pipefail

program=${1:?usage: $0 PROGRAM README}
readme=${2:?usage: $0 PROGRAM README}
here=$(cd "$(dirname "$0")" && pwd)

in_readme=$(awk '
  /^<!-- sample session -->$/ { marked = 1; next }
  marked && !open && /^```/ { open = 1; next }
  open && /^```$/ { exit }
  open { print }
' "$readme")
if [ -z "$in_readme" ]; then
  echo "no sample session found in $readme" >&2
  exit 1
fi
diff -u --label "sample session in README" --label "tools/sample_session.sh $program" \
  <(printf '%s\n' "$in_readme") <("$here/../tools/sample_session.sh" "$program")
echo "the README's sample session matches the program"
