#!/usr/bin/env bash
# without.sh — the program without each piece that exists only for speed: the patches of
# bench/without/ checked against the work tree, or each applied to a copy of it and built.
#
#   bench/without.sh check          every patch still applies to the work tree (git apply --check)
#   bench/without.sh build BUILD    each patch applied to a copy of the tracked files and the
#                                   program built there as the Makefile builds it; prints
#                                   NAME=PROGRAM for each, as bench/compare.sh takes them
#
# Patch NAME.patch takes the piece NAME out. The copy of the tracked files (as the work tree has
# them, changes not committed included) is BUILD-without/NAME/tree, made afresh each time; the
# program is built in BUILD-without/NAME/build by that copy's own Makefile (`make build`, with
# JOBS and CMAKE_FLAGS passed on), so that it is linked as the Makefile links the program unless
# the patch changes that. The copy keeps the work tree's file times, and a file the patch changes
# keeps the time of the copy before when it comes out the same, so that a build after the first
# recompiles only what changed. A patch that no longer applies fails the run, naming it; how to
# refresh one is in bench/without/README.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: $0 check | build BUILD"
patches=(bench/without/*.patch)
[ -e "${patches[0]}" ] || { echo "without.sh: no patches in bench/without/" >&2; exit 1; }

check() {
  local patch stale=0
  for patch in "${patches[@]}"; do
    if ! git apply --check "$patch" 2>/dev/null; then
      echo "without.sh: $patch no longer applies to the work tree" \
        "(bench/without/README: refresh it):" >&2
      git apply --check "$patch" >&2 || true
      stale=$((stale + 1))
    fi
  done
  ((stale == 0))
}

build() {
  local root=$PWD build_root patch name folder fresh file
  build_root="$(mkdir -p "$1-without" && cd "$1-without" && pwd)"
  # The copy has no .git to take the date of the sources from: the work tree's last commit's.
  SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
  export SOURCE_DATE_EPOCH
  for patch in "${patches[@]}"; do
    name=$(basename "$patch" .patch)
    folder="$build_root/$name"
    fresh="$folder/tree.new"
    rm -rf "$fresh"
    mkdir -p "$fresh"
    git ls-files -z | tar --null -T - -c | tar -x -C "$fresh"
    # Outside any repository (git looks for none above the folder), git apply patches the files
    # under the current folder.
    (cd "$fresh" && GIT_CEILING_DIRECTORIES="$folder" git apply "$root/$patch") ||
      { echo "without.sh: $patch does not apply (bench/without/README: refresh it)" >&2; exit 1; }
    while IFS= read -r file; do
      if [ -f "$folder/tree/$file" ] && [ -f "$fresh/$file" ] &&
        cmp -s "$folder/tree/$file" "$fresh/$file"; then
        touch -r "$folder/tree/$file" "$fresh/$file"
      fi
    done < <(git apply --numstat "$patch" | cut -f 3-)
    rm -rf "$folder/tree"
    mv "$fresh" "$folder/tree"
    echo "== without $name: $folder/build/snorkelbun" >&2
    make -C "$folder/tree" build BUILD="$folder/build" JOBS="${JOBS:-8}" \
      CMAKE_FLAGS="${CMAKE_FLAGS:-}" >&2
    echo "$name=$folder/build/snorkelbun"
  done
}

case "${1:-}" in
  check) check ;;
  build) build "${2:?$usage}" ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
