// run_program.hpp — runs the built program on given input and collects what it writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct program_result {
  std::string out;
  // Standard error, without the warning that secrets could not be locked (lock_warning.hpp).
  std::string err;
  // The exit status, or 128 plus the number of the signal that ended the program.
  int status = -1;
};

struct run_options {
  // Standard output is a pipe whose reading end is already closed.
  bool broken_stdout = false;
  // The program starts with SIGPIPE ignored, so writes to a broken pipe fail instead.
  bool ignore_sigpipe = false;
  // The program's arguments.
  std::vector<std::string> arguments = {};
};

// Runs the program with `input` as its whole standard input. A program that has not ended after
// a minute is stopped by SIGALRM, so a hang shows as a failure rather than a stuck test.
program_result run_program(std::string_view input, run_options options = {});
