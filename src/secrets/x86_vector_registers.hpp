// x86_vector_registers.hpp — which vector registers an x86-64 CPU has and its system saves, and
// the clearing of the AVX-512 ones; for the x86-64 files of wipe_registers.
#pragma once

// Which vector registers the CPU has and the system saves for the process, by cpuid and xgetbv.
enum class vector_registers { sse, avx, avx512, avx512_without_vl };

// What cpuid leaf `leaf` (subleaf 0) reports: eax, ebx, ecx, edx.
struct cpuid_leaf {
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
};
inline cpuid_leaf cpuid(unsigned leaf) {
  cpuid_leaf r;
  __asm__("cpuid" : "=a"(r.a), "=b"(r.b), "=c"(r.c), "=d"(r.d) : "a"(leaf), "c"(0));
  return r;
}

// Asked once a run: a cpuid traps to the hypervisor in a virtual machine, a microsecond or so.
inline vector_registers vector_registers_here() {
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

// The clearing of what only AVX-512 instructions reach, written once for both ways of reaching
// registers 16 to 31: each of those through the `part` named (xmm with AVX512VL, a write to which
// clears the rest of the register, else the whole zmm), then the mask registers. Macros, since an
// asm statement takes only a string literal.
#define CLEAR_VECTOR(part, n) "vpxord %%" part #n ", %%" part #n ", %%" part #n "\n"
#define CLEAR_MASK(n) "kxorw %%k" #n ", %%k" #n ", %%k" #n "\n"
// clang-format off
#define AVX512_UPPER_CLEARING(part)                                                             \
  CLEAR_VECTOR(part, 16) CLEAR_VECTOR(part, 17) CLEAR_VECTOR(part, 18) CLEAR_VECTOR(part, 19)   \
  CLEAR_VECTOR(part, 20) CLEAR_VECTOR(part, 21) CLEAR_VECTOR(part, 22) CLEAR_VECTOR(part, 23)   \
  CLEAR_VECTOR(part, 24) CLEAR_VECTOR(part, 25) CLEAR_VECTOR(part, 26) CLEAR_VECTOR(part, 27)   \
  CLEAR_VECTOR(part, 28) CLEAR_VECTOR(part, 29) CLEAR_VECTOR(part, 30) CLEAR_VECTOR(part, 31)   \
  CLEAR_MASK(0) CLEAR_MASK(1) CLEAR_MASK(2) CLEAR_MASK(3)                                       \
  CLEAR_MASK(4) CLEAR_MASK(5) CLEAR_MASK(6) CLEAR_MASK(7)
// clang-format on
