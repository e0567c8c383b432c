// out_of_reach.hpp — why a test cannot look at the running program from here, and its skip.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/program_launcher.hpp"

// What a test looks at in the running program: its process through /proc (limits, locked
// memory), its memory, or its registers through ptrace.
enum class look_at { process, memory, registers };

// Why `what` of the program is out of this test's reach, or nothing when it is in reach: /proc
// is Linux's, the registers are read for x86-64 and aarch64, a launcher (an emulator) puts its
// own process where the program's would be, and the program makes itself non-dumpable, which
// leaves its memory and its tracing to root.
inline std::optional<std::string> out_of_reach(look_at what) {
  using namespace std::string_literals;
#if !defined(__linux__)
  if (what == look_at::registers) {
    return "reads the registers through Linux's ptrace, here for x86-64 and aarch64"s;
  }
  return "looks at the program through /proc, which only Linux has"s;
#else
#if !defined(__x86_64__) && !defined(__aarch64__)
  if (what == look_at::registers) {
    return "reads the registers through Linux's ptrace, here for x86-64 and aarch64"s;
  }
#endif
  if (program_is_launched) {
    return "the program runs under "s + program_launcher +
           ", whose process the system shows, not the program's";
  }
  if (what == look_at::memory && geteuid() != 0) {
    return "the program is non-dumpable, so only root may read its memory"s;
  }
  if (what == look_at::registers && geteuid() != 0) {
    return "the program is non-dumpable, so only root may trace it"s;
  }
  return std::nullopt;
#endif
}

// Skips the test, saying why, when `what` of the program is out of its reach.
#define SKIP_UNLESS_IN_REACH(what)                                            \
  if (const std::optional<std::string> why_out_of_reach = out_of_reach(what)) \
  GTEST_SKIP() << *why_out_of_reach
