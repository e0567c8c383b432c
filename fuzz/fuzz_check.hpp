// fuzz_check.hpp — stopping a fuzz run loudly when a property of the code under test fails.
#pragma once

#include <cstdio>
#include <cstdlib>

// Reports `property` and aborts, so that libFuzzer saves the input that broke it.
inline void fuzz_check(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property failed: %s\n", property);
    std::abort();
  }
}
