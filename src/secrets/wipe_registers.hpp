// wipe_registers.hpp — clearing the CPU's vector registers, where copies leave pieces of secrets.
#pragma once

// Sets the CPU's vector registers to zero: on x86-64 the SSE and AVX registers and, where the
// CPU and the system have them, the AVX-512 ones (zmm0 to zmm31 and the mask registers); on
// aarch64 the NEON registers but the lower halves of v8 to v15, which the calling convention
// keeps for the caller, and so, as any NEON write does, the SVE registers' upper parts. The C
// library's copies and the compiler's vectorised loops leave pieces of what they moved there, and a
// process that blocks keeps them in its saved state, where a debugger or a core dump can read them:
// the console calls this right before each read, poll and write, any of which may block. Other
// CPUs: nothing.
void wipe_registers() noexcept;
