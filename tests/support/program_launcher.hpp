// program_launcher.hpp — starting the built program, through the launcher the build names.
#pragma once

#include <unistd.h>

#include <cstddef>

// The program that the program under test runs through, such as qemu-user for a program built
// for another CPU (CMake's SNORKELBUN_PROGRAM_LAUNCHER); empty when the program runs itself.
inline constexpr const char* program_launcher = SNORKELBUN_PROGRAM_LAUNCHER;

// True when the program runs through a launcher, so that its process is the launcher's: a test
// that looks at the process from outside (its memory, its limits) sees the emulator, not the
// program, and skips.
inline constexpr bool program_is_launched = program_launcher[0] != '\0';

// Replaces this process with `path` run with the arguments `argv` (argv[0] first, ended by a
// null pointer), through the launcher when there is one. Returns only when exec fails.
inline void exec_launched(const char* path, char* const argv[]) {
  if (!program_is_launched) {
    execv(path, argv);
    return;
  }
  std::size_t count = 0;
  while (argv[count] != nullptr) {
    ++count;
  }
  // The launcher's own name, the program's path, then the program's arguments after argv[0].
  constexpr std::size_t most = 64;
  char* launched[most + 2] = {};
  if (count > most) {
    return;
  }
  launched[0] = const_cast<char*>(program_launcher);
  launched[1] = const_cast<char*>(path);
  for (std::size_t i = 1; i < count; ++i) {
    launched[i + 1] = argv[i];
  }
  execv(program_launcher, launched);
}
