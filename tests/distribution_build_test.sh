#!/usr/bin/env bash
# distribution_build_test.sh — builds a source tarball as a distribution would and checks what it
# installs; then the Makefile's install-strip and uninstall.
#
# Usage: tests/distribution_build_test.sh snorkelbun-VERSION.tar.gz   (made by make dist)
# The tarball is unpacked into a scratch folder and built by CMake alone with the build type None
# and Debian's flags (dpkg-buildflags: CFLAGS, CPPFLAGS folded into CXXFLAGS as debhelper does,
# LDFLAGS), no -Werror; the build must be free of warnings, keep the flags' -g and pass the
# suite; `cmake --install` into a DESTDIR must install the program and its manual page, nothing
# else, with their modes. In the same tree, `make install-strip` must install the program
# stripped, without .comment, and `make uninstall` remove every file it installed.
set -uo pipefail

tarball=${1:?usage: $0 snorkelbun-VERSION.tar.gz}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${JOBS:-$(nproc)}

source "$(dirname "$0")/checks.sh"
ran() { # ran LOG COMMAND...: runs the command with its output in LOG, shown when it fails.
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log"; return 1; }
}

tar -xzf "$tarball" -C "$work" || exit 1
source=$(echo "$work"/snorkelbun-*)
cd "$source" || exit 1

CFLAGS=$(dpkg-buildflags --get CFLAGS)
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS
echo "CXXFLAGS=$CXXFLAGS"
echo "LDFLAGS=$LDFLAGS"
build=$work/build
check "CMake configures a None build with the distribution's flags" ran "$work/configure.log" \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DSNORKELBUN_BUILD_TESTS=ON
check "it builds" ran "$work/build.log" cmake --build "$build" -j "$jobs"
warnings=$(grep -c 'warning:' "$work/build.log")
check "the build is free of warnings ($warnings found)" [ "$warnings" -eq 0 ]
grep 'warning:' "$work/build.log" | head -20
no_werror() { ! grep -Eq -- '-Werror( |$)' "$build/compile_commands.json"; }
check "no -Werror unless SNORKELBUN_WERROR asks" no_werror
has_debug_information() { readelf -S "$build/snorkelbun" | grep -q ' \.debug_info '; }
check "the program keeps the flags' -g: it has debug information" has_debug_information
check "the suite passes" ran "$work/ctest.log" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs"

destdir=$work/destdir
check "cmake --install into a DESTDIR" ran "$work/install.log" \
  env DESTDIR="$destdir" cmake --install "$build"
installed() { (cd "$1" && find . ! -type d -printf '%m %p\n' | sort); }
check "it installs the program (0711) and its manual page (0644), nothing else" diff -u \
  <(printf '%s\n' '644 ./usr/share/man/man1/snorkelbun.1.gz' '711 ./usr/bin/snorkelbun') \
  <(installed "$destdir")
lint=$(zcat "$destdir/usr/share/man/man1/snorkelbun.1.gz" | mandoc -Tlint 2>&1)
check "mandoc -Tlint has nothing to say of the page${lint:+: $lint}" [ -z "$lint" ]

# The Makefile's targets, in a Release build of their own.
unset CFLAGS CXXFLAGS LDFLAGS
stripped=$work/stripped
check "make install-strip" ran "$work/install-strip.log" \
  make install-strip BUILD="$work/build-make" PREFIX=/usr DESTDIR="$stripped" JOBS="$jobs"
program=$stripped/usr/bin/snorkelbun
sections() { readelf -S -W "$program" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\).*/\1/p'; }
not_a_section() { ! sections | grep -qx "$1"; }
check "the program installed stripped has no symbol table" not_a_section .symtab
check "the program installed stripped has no .comment" not_a_section .comment
check "install-strip installs the same two files with the same modes" \
  diff -u <(installed "$destdir") <(installed "$stripped")
check "make uninstall" ran "$work/uninstall.log" make uninstall BUILD="$work/build-make" DESTDIR="$stripped"
check "make uninstall removes every file installed" [ -z "$(installed "$stripped")" ]

checks_summary distribution_build_test
