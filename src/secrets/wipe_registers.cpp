// wipe_registers.cpp — clearing the vector registers, on each CPU those it has: Linux and macOS.
#include "secrets/wipe_registers.hpp"

#if defined(__x86_64__)

#include "secrets/x86_vector_registers.hpp"

// With AVX-512: vzeroall, then what only AVX-512 reaches.
#define AVX512_CLEARING(part) "vzeroall\n" AVX512_UPPER_CLEARING(part)

// vzeroall clears the whole of registers 0 to 15, their AVX-512 parts included; registers 16 to
// 31 and the mask registers only AVX-512 instructions reach (with AVX512VL, through their lower
// parts, a write to which clears the rest). Every vector and mask register is the caller's to
// lose across a call, so nothing needs saving, and the compiler never gives registers 16 to 31
// to this file's code.
void wipe_registers() noexcept {
  static const vector_registers here = vector_registers_here();
  switch (here) {
    case vector_registers::sse:
      __asm__ __volatile__(
          "pxor %%xmm0, %%xmm0\n pxor %%xmm1, %%xmm1\n pxor %%xmm2, %%xmm2\n"
          "pxor %%xmm3, %%xmm3\n pxor %%xmm4, %%xmm4\n pxor %%xmm5, %%xmm5\n"
          "pxor %%xmm6, %%xmm6\n pxor %%xmm7, %%xmm7\n pxor %%xmm8, %%xmm8\n"
          "pxor %%xmm9, %%xmm9\n pxor %%xmm10, %%xmm10\n pxor %%xmm11, %%xmm11\n"
          "pxor %%xmm12, %%xmm12\n pxor %%xmm13, %%xmm13\n pxor %%xmm14, %%xmm14\n"
          "pxor %%xmm15, %%xmm15\n" ::
              : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
      return;
    case vector_registers::avx:
      __asm__ __volatile__("vzeroall" ::
                               : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
                                 "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14",
                                 "xmm15");
      return;
    case vector_registers::avx512:
      __asm__ __volatile__(AVX512_CLEARING("xmm")::
                               : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
                                 "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14",
                                 "xmm15");
      return;
    case vector_registers::avx512_without_vl:
      __asm__ __volatile__(AVX512_CLEARING("zmm")::
                               : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
                                 "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14",
                                 "xmm15");
      return;
  }
}

#elif defined(__aarch64__)

// The calling convention keeps the lower halves of v8 to v15 (d8 to d15) for the caller: a
// function that names them as clobbered saves them on the stack and loads them back before it
// returns, which would only put back what they held and leave a copy on the stack, which is not
// locked. So v0 to v7 and v16 to v31 are cleared whole, and of v8 to v15 the upper halves, which a
// called function may change (an element written alone leaves the lower half as it is): the
// lower halves keep what the functions that called this one hold there.
void wipe_registers() noexcept {
  __asm__ __volatile__(
      "movi v0.16b, #0\n movi v1.16b, #0\n movi v2.16b, #0\n movi v3.16b, #0\n"
      "movi v4.16b, #0\n movi v5.16b, #0\n movi v6.16b, #0\n movi v7.16b, #0\n"
      "mov v8.d[1], xzr\n mov v9.d[1], xzr\n mov v10.d[1], xzr\n mov v11.d[1], xzr\n"
      "mov v12.d[1], xzr\n mov v13.d[1], xzr\n mov v14.d[1], xzr\n mov v15.d[1], xzr\n"
      "movi v16.16b, #0\n movi v17.16b, #0\n movi v18.16b, #0\n movi v19.16b, #0\n"
      "movi v20.16b, #0\n movi v21.16b, #0\n movi v22.16b, #0\n movi v23.16b, #0\n"
      "movi v24.16b, #0\n movi v25.16b, #0\n movi v26.16b, #0\n movi v27.16b, #0\n"
      "movi v28.16b, #0\n movi v29.16b, #0\n movi v30.16b, #0\n movi v31.16b, #0\n" ::
          : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v16", "v17", "v18", "v19", "v20",
            "v21", "v22", "v23", "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31");
}

#else

void wipe_registers() noexcept {}

#endif
