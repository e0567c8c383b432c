// wipe_registers_windows.cpp — clearing the vector registers that Windows' x64 calling convention
// lets a called function clear.
#include "secrets/wipe_registers.hpp"

#include "secrets/x86_vector_registers.hpp"

// With AVX: the upper parts of registers 0 to 15, then xmm0 to xmm5 (a VEX write clears the rest
// of the register too). A macro, since an asm statement takes only a string literal.
#define AVX_CLEARING                                                           \
  "vzeroupper\n vpxor %%xmm0, %%xmm0, %%xmm0\n vpxor %%xmm1, %%xmm1, %%xmm1\n" \
  "vpxor %%xmm2, %%xmm2, %%xmm2\n vpxor %%xmm3, %%xmm3, %%xmm3\n"              \
  "vpxor %%xmm4, %%xmm4, %%xmm4\n vpxor %%xmm5, %%xmm5, %%xmm5\n"

// The convention keeps xmm6 to xmm15 for the caller: a function that changes them saves them
// first and puts them back before it returns, so clearing them here would only have the
// compiler put back what they held. What a called function may change is cleared: xmm0 to xmm5
// whole, with AVX the upper parts of every ymm and zmm register 0 to 15 (vzeroupper), and with
// AVX-512 registers 16 to 31 and the mask registers. The lower 128 bits of xmm6 to xmm15 keep
// what the functions below them on the stack left there. The compiler never gives registers 16
// to 31, nor the upper parts, to this file's code.
void wipe_registers() noexcept {
  static const vector_registers here = vector_registers_here();
  switch (here) {
    case vector_registers::sse:
      __asm__ __volatile__(
          "pxor %%xmm0, %%xmm0\n pxor %%xmm1, %%xmm1\n pxor %%xmm2, %%xmm2\n"
          "pxor %%xmm3, %%xmm3\n pxor %%xmm4, %%xmm4\n pxor %%xmm5, %%xmm5\n" ::
              : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5");
      return;
    case vector_registers::avx:
      __asm__ __volatile__(AVX_CLEARING::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5");
      return;
    case vector_registers::avx512:
      __asm__ __volatile__(AVX_CLEARING AVX512_UPPER_CLEARING("xmm")::
                               : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5");
      return;
    case vector_registers::avx512_without_vl:
      __asm__ __volatile__(AVX_CLEARING AVX512_UPPER_CLEARING("zmm")::
                               : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5");
      return;
  }
}
