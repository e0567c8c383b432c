# x86_64-windows.cmake — CMake toolchain for Windows on x86-64, built with Debian's mingw-w64
# (g++-mingw-w64-x86-64-posix); its programs run here under Wine (Debian's wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
# GoogleTest's project enables C too.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static: the C++ runtime, libgcc and winpthreads are built into each program, which then needs
# no DLL beyond the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# The test programs, and the end-to-end tests' program, run through a script of the build's own,
# `wine64` in the build folder, which starts wine64 quietly (WINEDEBUG=-all) in a Wine prefix of
# the build's own, `wine-prefix`. The first run makes the prefix (wineboot, some seconds); runs
# that start meanwhile wait for it. The programs CMake builds to probe the compiler are never
# run, so their projects get no script.
find_program(SNORKELBUN_WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine64")
if(NOT CMAKE_PROJECT_NAME STREQUAL "CMAKE_TRY_COMPILE")
  set(wine_prefix "${CMAKE_BINARY_DIR}/wine-prefix")
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/wine64" @ONLY CONTENT [=[#!/bin/sh
# wine64 — runs a Windows program of this build under @SNORKELBUN_WINE64@, quietly, in the
# build's own Wine prefix. Written by cmake/toolchains/x86_64-windows.cmake.
WINEPREFIX='@wine_prefix@'
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
# The first run makes the prefix, holding a lock that the others wait on; wineboot starts the
# Wine server, which must not inherit the lock.
if [ ! -e "$WINEPREFIX.made" ]; then
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -e "$WINEPREFIX.made" ]; then
    '@SNORKELBUN_WINE64@' wineboot -i >/dev/null 2>&1 9>&- && : >"$WINEPREFIX.made"
  fi
  exec 9>&-
fi
exec '@SNORKELBUN_WINE64@' "$@"
]=])
  file(CHMOD "${CMAKE_BINARY_DIR}/wine64" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
