# aarch64-linux-musl.cmake — CMake toolchain for Linux on aarch64 with musl, built with the
# pinned Zig; its programs run here under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SNORKELBUN_ZIG_TARGET aarch64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
find_program(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static REQUIRED)
# Static and position-independent, like the hardened program: the emulator runs the tests without
# the target's loader, and Zig builds musl and libc++ once, for position-independent programs,
# rather than once more for the tests and CMake's probes (see zig_rules.cmake).
set(CMAKE_CXX_FLAGS_INIT -fPIE)
set(CMAKE_C_FLAGS_INIT -fPIE)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -pie")
set(SNORKELBUN_ALL_PIE ON)
