#!/usr/bin/env bash
# readme_version_test.sh — checks that every version of snorkelbun README names is the project's.
#
# Usage: tests/readme_version_test.sh VERSION README
# The version is written only in project() of CMakeLists.txt; README names it in the files the
# build writes (snorkelbun_VERSION_amd64.deb, snorkelbun-VERSION.tar.gz), which must follow it.
set -euo pipefail

version=${1:?usage: $0 VERSION README}
readme=${2:?usage: $0 VERSION README}

named=$(grep -oE 'snorkelbun[-_ ][0-9]+(\.[0-9]+)+' "$readme" | cut -c12- | sort -u)
if [ -z "$named" ]; then
  echo "$readme names no version of snorkelbun" >&2
  exit 1
fi
if others=$(grep -vxF -- "$version" <<<"$named"); then
  echo "$readme names version $(paste -sd ' ' <<<"$others"); the project's is $version" >&2
  exit 1
fi
echo "every version of snorkelbun that $readme names is $version"
