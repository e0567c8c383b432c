# s390x-linux-gnu.cmake — CMake toolchain for Linux on s390x (big-endian) with glibc, built with
# Debian's g++-s390x-linux-gnu; its programs run here under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
# GoogleTest's project enables C too.
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x-static REQUIRED)
# Static, like the program, so that the emulator runs the tests without the target's loader.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
