#!/usr/bin/env bash
# make_help_test.sh — `make help` lists every target of the Makefile, each on one line of its own.
#
#   bash tests/make_help_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
help=$(make -s --no-print-directory -C "$source_dir" help)
# The targets, as .PHONY names them.
targets=$(sed -n '/^\.PHONY:/,/[^\\]$/p' "$source_dir/Makefile" | tr -d '\\' | sed 's/^\.PHONY://')
status=0
for target in $targets; do
  if ! grep -qE "^make $target +[^ ]" <<<"$help"; then
    echo "make help has no line for the target $target" >&2
    status=1
  fi
done
exit $status
