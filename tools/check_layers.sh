#!/usr/bin/env bash
# check_layers.sh — each folder of src/ includes only the folders below it.
#
#   main.cpp > dialogue, command_line > generator > console, random > text, secrets
#
# The two front ends, the dialogue and the command line's password form, never include each
# other, nor do console and random; text and secrets include only the standard library and the
# system. Only console, random and secrets know which system they are built for: no other folder
# has an `#if` or `#ifdef`. Prints every include and every `#if` that breaks a layer, and fails if
# there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"

# The folders each folder may include besides its own.
allowed() {
  case "$1" in
    main) echo "dialogue command_line generator console random text secrets" ;;
    dialogue | command_line) echo "generator console random text secrets" ;;
    generator) echo "console random text secrets" ;;
    console | random) echo "text secrets" ;;
    text | secrets) echo "" ;;
    *) return 1 ;;
  esac
}

status=0
for file in main.cpp */*.hpp */*.cpp */*.inc; do
  [ -f "$file" ] || continue
  folder=${file%%/*}
  [ "$file" = main.cpp ] && folder=main
  if ! may=$(allowed "$folder"); then
    echo "src/$file: the folder $folder has no place among the layers" >&2
    status=1
    continue
  fi
  while IFS= read -r line; do
    number=${line%%:*}
    included=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")
    target=${included%%/*}
    [ "$included" != "$target" ] || target=$folder
    [ "$target" = "$folder" ] && continue
    if [[ " $may " != *" $target "* ]]; then
      echo "src/$file:$number: includes \"$included\": $folder may include only ${may:-its own files}" >&2
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done
# Only the rooms that face the system know which system it is.
while IFS= read -r hit; do
  echo "src/$hit: an #if outside console/, random/ and secrets/, which alone face the system" >&2
  status=1
done < <(grep -nE '^[[:space:]]*#[[:space:]]*if' main.cpp dialogue/* command_line/* generator/* \
  text/* 2>/dev/null | cut -d: -f1,2 || true)
exit $status
