// address_space_limit.hpp — whether a test can bind the program by an address-space limit.
// skip.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/program_launcher.hpp"

// Why the program cannot be run under a small RLIMIT_AS, or nothing when it can: a sanitized
// program reserves far more address space than any such limit, and a launcher (an emulator)
// would be bound by the limit itself, needing far more.
inline std::optional<std::string> address_space_out_of_reach() {
  using namespace std::string_literals;
  if (SNORKELBUN_PROGRAM_SANITIZED) {
    return "a sanitized program needs more address space than any such limit"s;
  }
  if (program_is_launched) {
    return "the program runs under "s + program_launcher +
           ", which the limit would bind, and which needs far more address space";
  }
  return std::nullopt;
}

// Skips the test, saying why, when the program cannot be run under an address-space limit.
#define SKIP_UNLESS_ADDRESS_SPACE_CAN_BE_LIMITED()                                   \
  if (const std::optional<std::string> why_unlimited = address_space_out_of_reach()) \
  GTEST_SKIP() << *why_unlimited
