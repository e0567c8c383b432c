// process_registers.hpp — another process's registers, read through ptrace.
#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

#include "support/process_memory.hpp"

// The registers of process `pid`, read while ptrace holds it a moment, one "mapping" per set:
// the general registers, the floating-point and SSE (or NEON) ones and, on x86-64, each state
// component of the XSAVE area the kernel gives (every one this CPU has: AVX, the AVX-512 parts,
// the mask registers, and any later one, found through cpuid) or, on aarch64, the SVE registers.
// The process then goes on where it was, its system call restarted. Linux on x86-64 and aarch64
// only; elsewhere, and when the process cannot be seized (a failure is added), nothing.
std::vector<mapping> registers_of(pid_t pid);

// The name registers_of gives the AVX-512 mask registers k0 to k7, on a CPU that has them.
inline constexpr std::string_view mask_registers = "AVX-512 mask registers k0-k7";
