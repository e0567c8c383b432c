// wipe_registers.cpp — clearing the vector registers, on each CPU those it has.
#include "secrets/wipe_registers.hpp"

#if defined(__x86_64__)

namespace {

// Which vector registers the CPU has and the system saves for the process, by cpuid and xgetbv.
enum class vector_registers { sse, avx, avx512, avx512_without_vl };

// What cpuid leaf `leaf` (subleaf 0) reports: eax, ebx, ecx, edx.
struct cpuid_leaf {
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
};
cpuid_leaf cpuid(unsigned leaf) {
  cpuid_leaf r;
  __asm__("cpuid" : "=a"(r.a), "=b"(r.b), "=c"(r.c), "=d"(r.d) : "a"(leaf), "c"(0));
  return r;
}

// Asked once a run: a cpuid traps to the hypervisor in a virtual machine, a microsecond or so.
vector_registers vector_registers_here() {
  const unsigned highest_leaf = cpuid(0).a;
  const cpuid_leaf leaf_1 = cpuid(1);
  const bool osxsave = (leaf_1.c & (1u << 27)) != 0;
  const bool avx = (leaf_1.c & (1u << 28)) != 0;
  if (!osxsave || !avx) {
    return vector_registers::sse;
  }
  const cpuid_leaf leaf_7 = highest_leaf >= 7 ? cpuid(7) : cpuid_leaf{};
  const bool avx512f = (leaf_7.b & (1u << 16)) != 0;
  const bool avx512vl = (leaf_7.b & (1u << 31)) != 0;
  unsigned saved = 0;
  unsigned saved_high = 0;
  __asm__("xgetbv" : "=a"(saved), "=d"(saved_high) : "c"(0));
  constexpr unsigned sse_and_avx_state = 0x6;
  constexpr unsigned avx512_state = 0xE0;
  if ((saved & sse_and_avx_state) != sse_and_avx_state) {
    return vector_registers::sse;
  }
  if (!avx512f || (saved & avx512_state) != avx512_state) {
    return vector_registers::avx;
  }
  return avx512vl ? vector_registers::avx512 : vector_registers::avx512_without_vl;
}

}  // namespace

// The AVX-512 clearing, written once for both ways of reaching registers 16 to 31: vzeroall,
// then each of those through the `part` named (xmm with AVX512VL, else the whole zmm), then the
// mask registers. Macros, since an asm statement takes only a string literal.
#define CLEAR_VECTOR(part, n) "vpxord %%" part #n ", %%" part #n ", %%" part #n "\n"
#define CLEAR_MASK(n) "kxorw %%k" #n ", %%k" #n ", %%k" #n "\n"
// clang-format off
#define AVX512_CLEARING(part)                                                                   \
  "vzeroall\n"                                                                                  \
  CLEAR_VECTOR(part, 16) CLEAR_VECTOR(part, 17) CLEAR_VECTOR(part, 18) CLEAR_VECTOR(part, 19)   \
  CLEAR_VECTOR(part, 20) CLEAR_VECTOR(part, 21) CLEAR_VECTOR(part, 22) CLEAR_VECTOR(part, 23)   \
  CLEAR_VECTOR(part, 24) CLEAR_VECTOR(part, 25) CLEAR_VECTOR(part, 26) CLEAR_VECTOR(part, 27)   \
  CLEAR_VECTOR(part, 28) CLEAR_VECTOR(part, 29) CLEAR_VECTOR(part, 30) CLEAR_VECTOR(part, 31)   \
  CLEAR_MASK(0) CLEAR_MASK(1) CLEAR_MASK(2) CLEAR_MASK(3)                                       \
  CLEAR_MASK(4) CLEAR_MASK(5) CLEAR_MASK(6) CLEAR_MASK(7)
// clang-format on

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

void wipe_registers() noexcept {
  __asm__ __volatile__(
      "movi v0.16b, #0\n movi v1.16b, #0\n movi v2.16b, #0\n movi v3.16b, #0\n"
      "movi v4.16b, #0\n movi v5.16b, #0\n movi v6.16b, #0\n movi v7.16b, #0\n"
      "movi v8.16b, #0\n movi v9.16b, #0\n movi v10.16b, #0\n movi v11.16b, #0\n"
      "movi v12.16b, #0\n movi v13.16b, #0\n movi v14.16b, #0\n movi v15.16b, #0\n"
      "movi v16.16b, #0\n movi v17.16b, #0\n movi v18.16b, #0\n movi v19.16b, #0\n"
      "movi v20.16b, #0\n movi v21.16b, #0\n movi v22.16b, #0\n movi v23.16b, #0\n"
      "movi v24.16b, #0\n movi v25.16b, #0\n movi v26.16b, #0\n movi v27.16b, #0\n"
      "movi v28.16b, #0\n movi v29.16b, #0\n movi v30.16b, #0\n movi v31.16b, #0\n" ::
          : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11", "v12", "v13",
            "v14", "v15", "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23", "v24", "v25",
            "v26", "v27", "v28", "v29", "v30", "v31");
}

#else

void wipe_registers() noexcept {}

#endif
