# hardening.cmake — Debian's hardening flags (dpkg-buildflags, hardening=+all) for every build.
#
# The same flags for `make build`, `make test` and the Debian package, on the target
# snorkelbun_hardening that the program and its core library take: position-independent code,
# the strong stack protector, stack-clash protection, control-flow protection, _FORTIFY_SOURCE=2,
# insecure format strings as errors and, where the linker is GNU's, full RELRO with immediate
# binding. Each is taken only where the compiler or linker accepts it, so a toolchain that lacks
# one (Apple's, or another processor's) builds without it. SNORKELBUN_INSTRUMENTED (a sanitizer or
# fuzzer build) is set by the caller.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(SNORKELBUN_HARDENING "Build with the distribution's hardening flags" ON)
add_library(snorkelbun_hardening INTERFACE)
if(NOT SNORKELBUN_HARDENING)
  return()
endif()

# PIE: the objects compiled with -fPIE here; the caller links the program with -pie where
# SNORKELBUN_PIE says the toolchain can, by its POSITION_INDEPENDENT_CODE (policy CMP0083).
check_pie_supported(LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(SNORKELBUN_PIE ON)
  target_compile_options(snorkelbun_hardening INTERFACE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
endif()

# -Werror=format-security needs -Wformat, which -Wall has too. -Werror makes a flag that the
# compiler takes but leaves unused for the target (clang's -fstack-clash-protection for macOS)
# fail its check, as it would fail a build with SNORKELBUN_WERROR.
# Windows probes each frame larger than a page already (___chkstk_ms), since its stack grows only
# through its guard page, so -fstack-clash-protection is left out there; with it, mingw-w64's
# g++ 12 stops on some functions with an internal error in their unwind information.
set(CMAKE_REQUIRED_FLAGS "-Wformat -Werror")
set(hardening_flags -fstack-protector-strong -fstack-clash-protection -fcf-protection -Wformat
    -Werror=format-security)
if(WIN32)
  list(REMOVE_ITEM hardening_flags -fstack-clash-protection)
endif()
foreach(flag ${hardening_flags})
  string(MAKE_C_IDENTIFIER "SNORKELBUN_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    target_compile_options(snorkelbun_hardening INTERFACE ${flag})
  endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)
# mingw-w64 keeps the stack protector's runtime in libssp, which the compiler's driver links only
# when the flag is also given to the link.
if(WIN32 AND SNORKELBUN_HAS_fstack_protector_strong)
  target_link_options(snorkelbun_hardening INTERFACE -fstack-protector-strong)
endif()

# Fortified C library calls need optimisation, so Debug builds go without. The sanitizers go
# without too: AddressSanitizer does not work with _FORTIFY_SOURCE, and checks more than it does.
# -U first, for compilers that define it already.
if(NOT SNORKELBUN_INSTRUMENTED)
  target_compile_options(snorkelbun_hardening INTERFACE
                         "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  foreach(flag relro now)
    check_linker_flag(CXX "LINKER:-z,${flag}" SNORKELBUN_HAS_Z_${flag})
    if(SNORKELBUN_HAS_Z_${flag})
      target_link_options(snorkelbun_hardening INTERFACE "LINKER:-z,${flag}")
    endif()
  endforeach()

  # Control-flow protection is kept only when every object linked carries the marks (IBT and
  # SHSTK) that -fcf-protection writes. Ours do, and so do the C++ runtime's, but the C library's
  # start files on Debian 12 (crt1.o, crti.o, crtn.o) carry none, so the linker would drop the
  # marks for the whole program. Their few instructions keep calls and returns paired, as a
  # shadow stack needs; they lack only the landing pads that indirect-branch tracking needs, which
  # Linux does not enforce on user programs. So the linker is told to keep the marks.
  if(SNORKELBUN_HAS_fcf_protection AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    check_linker_flag(CXX "LINKER:-z,ibt,-z,shstk" SNORKELBUN_HAS_Z_IBT_SHSTK)
    if(SNORKELBUN_HAS_Z_IBT_SHSTK)
      target_link_options(snorkelbun_hardening INTERFACE "LINKER:-z,ibt,-z,shstk")
    endif()
  endif()
endif()
