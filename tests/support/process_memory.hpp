// process_memory.hpp — another process's readable memory, read through /proc.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// One region of a process's memory: its line of /proc/PID/maps and its bytes. The registers a
// test reads are given in the same form, one region per register set.
struct mapping {
  std::string line;
  std::string bytes;
};

// The readable mappings of process `pid`, read through /proc/PID/mem. A mapping that cannot be
// read (the kernel's [vvar], say) is left out, and so is one larger than 128 MiB: the program
// never holds that much while a test looks, but a sanitizer maps its shadow memory so, terabytes
// of it. Linux only; elsewhere, and when the memory cannot be opened (a failure is added),
// nothing.
std::vector<mapping> read_memory(pid_t pid);
