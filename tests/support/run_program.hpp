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

// The program's standard input: the input given, in a file; no descriptor at all; or a
// directory, which cannot be read.
enum class input_stream { file, closed, directory };
// The program's standard output: a file; no descriptor at all; the full device, to which every
// write fails; or a pipe whose reading end is already closed.
enum class output_stream { file, closed, full_device, broken_pipe };

struct run_options {
  input_stream in = input_stream::file;
  output_stream out = output_stream::file;
  // The program starts with SIGPIPE ignored, so writes to a broken pipe fail instead.
  bool ignore_sigpipe = false;
  // The program's arguments.
  std::vector<std::string> arguments = {};
};

// Runs the program with `input` as its whole standard input (unless options.in says otherwise). A
// program that has not ended after a minute is stopped by SIGALRM, so a hang shows as a failure
// rather than a stuck test.
program_result run_program(std::string_view input, run_options options = {});
