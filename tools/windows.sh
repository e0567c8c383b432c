#!/usr/bin/env bash
# windows.sh — builds the program and its unit tests for Windows with mingw-w64, runs the unit
# tests under Wine, and plays the end-to-end tests against snorkelbun.exe through Wine.
#
# Usage: JOBS=N tools/windows.sh BUILD_ROOT   (make windows gives both)
# - BUILD_ROOT/x86_64-windows: snorkelbun.exe and unit_tests.exe, static, warnings as errors,
#   built with Debian's g++-mingw-w64-x86-64-posix through cmake/toolchains/x86_64-windows.cmake
#   and GoogleTest from its sources; ctest runs the unit tests under wine64, through the build's
#   own script `wine64`, in a Wine prefix inside that build folder.
# - BUILD_ROOT/e2e: the end-to-end tests built for this machine and run against snorkelbun.exe,
#   started through that script (SNORKELBUN_TESTED_PROGRAM, SNORKELBUN_PROGRAM_LAUNCHER); the
#   tests that need the program's own /proc, ptrace or the terminal skip and say why.
# - clang-tidy over the Windows files of src/, which `make lint` leaves out (it reads a Linux
#   build's commands), with the Windows build's commands and mingw-w64's headers.
# Needs what the checks below name, all looked for before anything is built.
set -euo pipefail
cd "$(dirname "$0")/.."

root=${1:?usage: JOBS=N $0 BUILD_ROOT}
jobs=${JOBS:?usage: JOBS=N $0 BUILD_ROOT}
source tools/packages.sh
gtest_source=${SNORKELBUN_GTEST_SOURCE_DIR:-$debian_googletest_source}

need_program cmake cmake
need_program x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
need_program x86_64-w64-mingw32-gcc-posix gcc-mingw-w64-x86-64-posix
need_file /usr/lib/wine/wine64 wine64
need_program flock util-linux
need_program clang-tidy clang-tidy
need_file /usr/include/gtest/gtest.h libgtest-dev
if [ "$gtest_source" = "$debian_googletest_source" ]; then
  need_file "$gtest_source/CMakeLists.txt" googletest
else
  [ -f "$gtest_source/CMakeLists.txt" ] ||
    lacks "GoogleTest's sources in $gtest_source, where SNORKELBUN_GTEST_SOURCE_DIR points"
fi
report_missing windows.sh || exit 1

mkdir -p "$root"
root=$(cd "$root" && pwd)
windows=$root/x86_64-windows
e2e=$root/e2e

timed() {
  local started=$SECONDS
  "$@"
  echo "-- $1 took $((SECONDS - started)) s"
}

configure() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release -DSNORKELBUN_BUILD_TESTS=ON \
    -DSNORKELBUN_WERROR=ON "$@" >"$folder.configure.log" 2>&1 ||
    { cat "$folder.configure.log"; return 1; }
}

build_windows() {
  echo "-- x86_64-windows: building snorkelbun.exe and the unit tests"
  configure "$windows" --toolchain cmake/toolchains/x86_64-windows.cmake \
    -DSNORKELBUN_GTEST_SOURCE_DIR="$gtest_source"
  cmake --build "$windows" -j "$jobs"
}

run_unit_tests() {
  echo "-- x86_64-windows: the unit tests under Wine"
  ctest --test-dir "$windows" --output-on-failure -j "$jobs"
}

run_end_to_end_tests() {
  echo "-- e2e: the end-to-end tests, built here, against snorkelbun.exe under Wine"
  configure "$e2e" -DSNORKELBUN_TESTED_PROGRAM="$windows/snorkelbun.exe" \
    -DSNORKELBUN_TESTED_SYSTEM=Windows -DSNORKELBUN_PROGRAM_LAUNCHER="$windows/wine64"
  cmake --build "$e2e" -j "$jobs"
  ctest --test-dir "$e2e" --output-on-failure -j "$jobs"
}

# The C++ library's header folders mingw-w64's g++ searches, which clang, asked for the same
# target, does not find by itself (it finds mingw-w64's C headers, and has intrinsics of its own).
lint_windows_files() {
  echo "-- x86_64-windows: clang-tidy over the Windows files"
  local -a extra=(--extra-arg=--target=x86_64-w64-mingw32
    --extra-arg=-Wno-unused-command-line-argument)
  local folder
  while read -r folder; do
    extra+=("--extra-arg=-isystem$folder")
  done < <(x86_64-w64-mingw32-g++-posix -xc++ -E -v - </dev/null 2>&1 |
    sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/s/^ \(.*\/c++.*\)/\1/p')
  local status=0
  clang-tidy -p "$windows" --quiet "${extra[@]}" src/*/*_windows.cpp 2>"$windows.clang-tidy.err" ||
    status=$?
  grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$windows.clang-tidy.err" >&2 ||
    true
  return $status
}

timed build_windows
timed lint_windows_files
timed run_unit_tests
timed run_end_to_end_tests
