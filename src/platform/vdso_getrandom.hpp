// vdso_getrandom.hpp — the kernel's random bytes through its vDSO, without a system call.
#pragma once

#include <cstdint>
#include <span>

// Fills `out` from the kernel's CSPRNG through the getrandom function of the kernel's vDSO
// (Linux 6.11 and later on x86-64, later kernels on arm64): the same generator as the getrandom
// system call, run in the process. Returns false when this kernel, processor or platform has none,
// or it cannot be set up or fails; `out` then holds nothing of use and the caller makes the system
// call instead.
bool vdso_getrandom(std::span<std::uint8_t> out);
