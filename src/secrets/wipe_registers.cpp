// wipe_registers.cpp — clearing the vector registers, on each CPU those it has.
#include "secrets/wipe_registers.hpp"

#if defined(__x86_64__)

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#define SNORKELBUN_GLIBC_CPUID 1
// glibc's record of the cpuid leaves it read at start-up, as <sys/platform/x86.h> gives it (that
// header's inline functions are C, which clang does not take as C++): for each leaf, the four
// registers as reported, then as glibc uses them. Leaf 1 is its record 0, leaf 7 its record 1.
struct glibc_cpuid_leaf {
  unsigned reported[4];  // eax, ebx, ecx, edx
  unsigned used[4];
};
extern "C" const glibc_cpuid_leaf* __x86_get_cpuid_feature_leaf(  // NOLINT(*-reserved-identifier)
    unsigned record);
#endif

namespace {

// Which vector registers the CPU has and the system saves for the process, by cpuid and xgetbv.
enum class vector_registers { sse, avx, avx512, avx512_without_vl };

// The CPU's features that tell its vector registers, as cpuid reports them.
struct cpu_features {
  cpu_features();
  bool osxsave = false;
  bool avx = false;
  bool avx512f = false;
  bool avx512vl = false;
};

#if defined(SNORKELBUN_GLIBC_CPUID)
// glibc 2.33 and later has asked cpuid at start-up and kept the answers; each cpuid traps to the
// hypervisor in a virtual machine, several microseconds.
cpu_features::cpu_features() {
  const glibc_cpuid_leaf& leaf_1 = *__x86_get_cpuid_feature_leaf(0);
  const glibc_cpuid_leaf& leaf_7 = *__x86_get_cpuid_feature_leaf(1);
  osxsave = (leaf_1.reported[2] & (1u << 27)) != 0;
  avx = (leaf_1.reported[2] & (1u << 28)) != 0;
  avx512f = (leaf_7.reported[1] & (1u << 16)) != 0;
  avx512vl = (leaf_7.reported[1] & (1u << 31)) != 0;
}
#else
cpu_features::cpu_features() {
  unsigned a = 0;
  // cppcheck-suppress variableScope
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0), "c"(0));
  const unsigned highest_leaf = a;
  __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(1), "c"(0));
  osxsave = (c & (1u << 27)) != 0;
  avx = (c & (1u << 28)) != 0;
  if (highest_leaf >= 7) {
    __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(7), "c"(0));
    avx512f = (b & (1u << 16)) != 0;
    avx512vl = (b & (1u << 31)) != 0;
  }
}
#endif

vector_registers vector_registers_here() {
  const cpu_features cpu;
  if (!cpu.osxsave || !cpu.avx) {
    return vector_registers::sse;
  }
  unsigned saved = 0;
  unsigned saved_high = 0;
  __asm__("xgetbv" : "=a"(saved), "=d"(saved_high) : "c"(0));
  constexpr unsigned sse_and_avx_state = 0x6;
  constexpr unsigned avx512_state = 0xE0;
  if ((saved & sse_and_avx_state) != sse_and_avx_state) {
    return vector_registers::sse;
  }
  if (!cpu.avx512f || (saved & avx512_state) != avx512_state) {
    return vector_registers::avx;
  }
  return cpu.avx512vl ? vector_registers::avx512 : vector_registers::avx512_without_vl;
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
