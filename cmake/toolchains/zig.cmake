# zig.cmake — cross-compiling with the pinned Zig (clang, libc++ and the C libraries of macOS and
# musl), for the target the including toolchain file names in SNORKELBUN_ZIG_TARGET.
# Zig is installed by the command zig_location.cmake names, which tools/cross.sh runs. Its build
# cache (libc++ and the C library built for each target) lives where ZIG_GLOBAL_CACHE_DIR
# points; tools/cross.sh puts it in the build folder.
include("${CMAKE_CURRENT_LIST_DIR}/zig_location.cmake")
if(NOT EXISTS "${snorkelbun_zig}")
  list(JOIN snorkelbun_zig_install " " install_command)
  message(FATAL_ERROR "Zig is not installed: run `${install_command}` (Linux x86-64 only)")
endif()

# GoogleTest's project enables C too. With the target named apart, CMake identifies the compiler
# from an object file rather than a linked program.
set(CMAKE_CXX_COMPILER "${snorkelbun_zig}" c++)
set(CMAKE_C_COMPILER "${snorkelbun_zig}" cc)
set(CMAKE_CXX_COMPILER_TARGET ${SNORKELBUN_ZIG_TARGET})
set(CMAKE_C_COMPILER_TARGET ${SNORKELBUN_ZIG_TARGET})
# Zig's own archiver and index, which write the archive format of every target.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "\"${snorkelbun_zig}\" ar qc <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "\"${snorkelbun_zig}\" ar q <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "\"${snorkelbun_zig}\" ranlib <TARGET>")
endforeach()
# Zig builds the C and C++ libraries once for each optimisation mode; the programs CMake builds to
# probe the compiler take the build's mode, so that they share the build's libraries.
if(CMAKE_BUILD_TYPE)
  set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
endif()
set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/zig_rules.cmake")
# CMake looks for install_name_tool on macOS, to rewrite paths when it installs; these builds are
# never installed, so it stands for a tool that fails if it is ever run.
if(CMAKE_SYSTEM_NAME STREQUAL "Darwin")
  find_program(CMAKE_INSTALL_NAME_TOOL false REQUIRED)
endif()

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
