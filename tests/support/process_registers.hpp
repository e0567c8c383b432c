// process_registers.hpp — another process's registers, read through ptrace.
#pragma once

#include <sys/types.h>

#include <vector>

#include "support/process_memory.hpp"

// The registers of process `pid`, read while ptrace holds it a moment: the general ones and each
// set of vector registers the kernel gives for this CPU, one "mapping" per set (on x86-64 the
// whole XSAVE area, every state component the CPU has). The process then goes on where it was,
// its system call restarted. Linux on x86-64 and aarch64 only; elsewhere, and when the process
// cannot be seized (a failure is added), nothing.
std::vector<mapping> registers_of(pid_t pid);
