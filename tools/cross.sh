#!/usr/bin/env bash
# cross.sh — builds the program and every test for the other platforms, and runs them where an
# emulator can.
#
# Usage: JOBS=N tools/cross.sh BUILD_ROOT   (make cross gives both)
# - macOS on x86-64 and arm64: the program and every test program, compiled and linked with the
#   pinned Zig, warnings as errors. Nothing runs: there is no Mac here.
# - Linux on aarch64 (musl, built with Zig) and on s390x (big-endian, glibc, built with Debian's
#   g++-s390x-linux-gnu): static programs, and the whole suite run under qemu-user, the
#   end-to-end tests starting the program through the emulator.
# Each build is BUILD_ROOT/TARGET; Zig's cache of the C and C++ libraries it builds for each
# target is BUILD_ROOT/zig-cache, kept between runs.
# Runs on Linux x86-64, where the pinned Zig runs, and needs what the checks below name, all
# looked for before anything is built.
set -euo pipefail
cd "$(dirname "$0")/.."

root=${1:?usage: JOBS=N $0 BUILD_ROOT}
jobs=${JOBS:?usage: JOBS=N $0 BUILD_ROOT}
source tools/packages.sh
gtest_source=${SNORKELBUN_GTEST_SOURCE_DIR:-$debian_googletest_source}

if [ "$(uname -sm)" != "Linux x86_64" ]; then
  echo "cross.sh: runs on Linux x86-64 only, where the pinned Zig runs (this is $(uname -sm))" >&2
  exit 1
fi
# What is missing, and the Debian packages that install it; the first missing piece would
# otherwise show only minutes into the builds, as CMake's "compiler not found".
need_program cmake cmake
need_program node nodejs
need_program npm npm
need_program qemu-aarch64-static qemu-user-static
need_program qemu-s390x-static qemu-user-static
need_program s390x-linux-gnu-g++ g++-s390x-linux-gnu
need_program s390x-linux-gnu-gcc gcc-s390x-linux-gnu
if [ "$gtest_source" = "$debian_googletest_source" ]; then
  need_file "$gtest_source/CMakeLists.txt" googletest
else
  [ -f "$gtest_source/CMakeLists.txt" ] ||
    lacks "GoogleTest's sources in $gtest_source, where SNORKELBUN_GTEST_SOURCE_DIR points"
fi
report_missing cross.sh || exit 1

# Where Zig is and the command that installs it, from the toolchain file that uses it.
{ read -r zig && read -r zig_install; } < <(cmake -P cmake/toolchains/zig_location.cmake 2>&1)

if [ ! -x "$zig" ]; then
  $zig_install
fi
if ! "$zig" version >/dev/null; then
  echo "cross.sh: Zig does not run from $zig after $zig_install" >&2
  exit 1
fi

mkdir -p "$root"
ZIG_GLOBAL_CACHE_DIR=$(cd "$root" && pwd)/zig-cache
export ZIG_GLOBAL_CACHE_DIR ZIG_LOCAL_CACHE_DIR=$ZIG_GLOBAL_CACHE_DIR

build() {
  local target=$1
  echo "-- $target: building the program and every test"
  cmake -S . -B "$root/$target" --toolchain "cmake/toolchains/$target.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DSNORKELBUN_BUILD_TESTS=ON -DSNORKELBUN_WERROR=ON \
    -DSNORKELBUN_GTEST_SOURCE_DIR="$gtest_source" >"$root/$target.configure.log" ||
    { cat "$root/$target.configure.log"; return 1; }
  cmake --build "$root/$target" -j "$jobs"
}

run() {
  local target=$1
  echo "-- $target: the whole suite under qemu-user"
  ctest --test-dir "$root/$target" --output-on-failure -j "$jobs"
}

timed() {
  local started=$SECONDS
  "$@"
  echo "-- $2: $1 took $((SECONDS - started)) s"
}

for target in x86_64-macos aarch64-macos aarch64-linux-musl s390x-linux-gnu; do
  timed build "$target"
done
for target in aarch64-linux-musl s390x-linux-gnu; do
  timed run "$target"
done
