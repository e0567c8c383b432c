# zig_rules.cmake — CMake's rules for the pinned Zig, read after the platform's own (the
# toolchain file zig.cmake names it).
# CMake's macOS rules ask the linker for verbose output while they detect the compiler's ABI;
# Zig's linker takes no -v, so only the compiler is asked.
foreach(lang C CXX)
  set(CMAKE_${lang}_VERBOSE_FLAG "-v")
endforeach()

# Where a toolchain file makes every program position-independent, a program is never linked
# with -no-pie, and CheckPIESupported's probe of it links like any other: Zig would build musl
# and libc++ once more for that probe alone.
if(SNORKELBUN_ALL_PIE)
  foreach(lang C CXX)
    set(CMAKE_${lang}_LINK_OPTIONS_NO_PIE "")
  endforeach()
endif()
