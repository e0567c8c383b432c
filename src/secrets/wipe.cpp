// wipe.cpp — the wiping primitive, on each C library with what it offers.
#if defined(__APPLE__)
// memset_s is declared only when the C standard's name for it is defined before the first header.
#define __STDC_WANT_LIB_EXT1__ 1  // NOLINT(bugprone-reserved-identifier)
#endif
#include "secrets/wipe.hpp"

#include <string.h>

void wipe(void* data, std::size_t size) noexcept {
  if (size == 0) {
    return;
  }
#if defined(__APPLE__)
  memset_s(data, size, 0, size);
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 25))
  explicit_bzero(data, size);
#else
  memset(data, 0, size);
  // The barrier tells the compiler that the zeros may be read through `data`, so the stores
  // must stay.
  __asm__ __volatile__("" : : "r"(data) : "memory");
#endif
}
