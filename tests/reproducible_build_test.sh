#!/usr/bin/env bash
# reproducible_build_test.sh — builds the Debian package of HEAD twice and checks the two are one.
#
# Usage: tests/reproducible_build_test.sh [PACKAGE.deb...]
# Each build unpacks `git archive HEAD` into a folder of its own, at another path, and runs `make
# package` there into a build folder of another name, the second with another umask, time zone
# and locale, one after the other. CMAKE_FLAGS, if set, is passed to both. Packages given as
# arguments, built from HEAD elsewhere (from a git work tree, say), must be the same too. On a
# difference, diffoscope (Debian's package of that name) shows what differs, and the test fails.
set -uo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The date comes from the sources, as for anyone who rebuilds the package.
unset SOURCE_DATE_EPOCH

build() { # build FOLDER BUILD_FOLDER: prints the path of the package built under FOLDER.
  local folder=$1 build_folder=$2
  mkdir -p "$folder"
  git -C "$repo" archive --format=tar HEAD | tar -x -C "$folder" || return 1
  if ! make -C "$folder" package BUILD="$build_folder" CMAKE_FLAGS="${CMAKE_FLAGS:-}" \
    >"$folder.log" 2>&1; then
    cat "$folder.log" >&2
    return 1
  fi
  ls "$folder/$build_folder-package"/snorkelbun_*.deb
}

first=$(build "$work/first/snorkelbun" build) || exit 1
second=$(
  umask 077
  export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8
  build "$work/second/a/longer/path/snorkelbun-source" build-second
) || exit 1

status=0
for other in "$second" "$@"; do
  if cmp -s "$first" "$other"; then
    echo "ok: $(sha256sum <"$other" | cut -d' ' -f1) $other"
    continue
  fi
  status=1
  echo "FAILED: $other differs from $first:"
  sha256sum "$first" "$other"
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$first" "$other"
  else
    echo "(install diffoscope to see what differs)"
  fi
done
[ "$status" -eq 0 ] && echo "every build of the package of HEAD is the same, byte for byte"
exit "$status"
