// program_system.hpp — what the system the program under test is built for changes in what the
// tests see: a Windows program, run here under Wine, has no SIGPIPE, ends lines at "\r\n" too,
// and talks to Wine's console rather than to the terminal.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

// The system the program under test is built for, by CMake's name for it (Linux, Darwin,
// Windows), which need not be this one: a Windows program runs here under Wine, its launcher.
inline constexpr std::string_view program_system = SNORKELBUN_PROGRAM_SYSTEM;
inline constexpr bool program_is_for_windows = program_system == "Windows";

// Whether a write to a pipe that has lost its reader ends the program by SIGPIPE, when that
// signal has its default action. Windows has no such signal: there the write fails, as it does
// elsewhere with SIGPIPE ignored.
inline constexpr bool program_has_sigpipe = !program_is_for_windows;

// Whether a carriage return right before a line feed belongs to the line's end rather than to
// the answer: on Windows, whose programs end their lines with "\r\n".
inline constexpr bool carriage_return_ends_lines = program_is_for_windows;

// Skips a test that plays the program on a pseudo-terminal where the program does not read and
// write the terminal itself.
#define SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL()                                            \
  if (program_is_for_windows)                                                                      \
  GTEST_SKIP() << "a Windows program under Wine talks to Wine's console, which Wine draws on the " \
                  "terminal with its own line editing, echo and control keys, not to the "         \
                  "terminal's line discipline that this test drives"
