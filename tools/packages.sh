# packages.sh — what a script needs and this machine lacks, and the Debian packages that hold it.
# shellcheck shell=bash
#
# Sourced by .ci/run, bench/install_tools.sh and tools/cross.sh:
#   need_program PROGRAM PACKAGE   PROGRAM on PATH, which PACKAGE installs
#   need_file FILE PACKAGE         FILE, which PACKAGE installs
#   need_package PACKAGE...        the packages themselves (libraries, runtimes: nothing to run)
#   lacks WHAT [PACKAGE]           WHAT is missing; PACKAGE installs it, or none does (WHAT says
#                                  then what to do)
#   install_missing NAME           installs the packages with apt-get when root on Debian;
#                                  otherwise names them, as NAME, and fails
#   report_missing NAME            names what is missing and its packages, as NAME, and fails when
#                                  anything is; installs nothing
# What is missing gathers in missing_things, its packages, each once, in missing_packages.

# Where Debian's package googletest puts GoogleTest's sources.
# shellcheck disable=SC2034 # for the scripts that source this file
debian_googletest_source=/usr/src/googletest

missing_things=()
missing_packages=()
unpackaged=0

lacks() {
  missing_things+=("$1")
  if [ -z "${2:-}" ]; then
    unpackaged=$((unpackaged + 1))
  elif [[ " ${missing_packages[*]} " != *" $2 "* ]]; then
    missing_packages+=("$2")
  fi
}

need_program() { command -v "$1" >/dev/null 2>&1 || lacks "$1" "$2"; }

need_file() { [ -e "$1" ] || lacks "$1" "$2"; }

need_package() {
  local package
  for package in "$@"; do
    dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q ' installed$' ||
      lacks "the package $package" "$package"
  done
}

report_missing() {
  ((${#missing_things[@]})) || return 0
  local thing
  for thing in "${missing_things[@]}"; do echo "$1: missing $thing" >&2; done
  if ((${#missing_packages[@]})); then
    echo "$1: Debian's packages for them: sudo apt-get install ${missing_packages[*]}" >&2
  fi
  return 1
}

install_missing() {
  ((${#missing_things[@]})) || return 0
  # What no package installs is left to the one who runs the script.
  if ((unpackaged)) || ! command -v apt-get >/dev/null 2>&1 || [ "$(id -u)" -ne 0 ]; then
    report_missing "$1"
    return
  fi
  echo "$1: installing ${missing_packages[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing_packages[@]}" >/dev/null
}
