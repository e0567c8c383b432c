// e2e_command_line_test.cpp — the program's answers to its command line, byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/full_device.hpp"
#include "support/run_program.hpp"
#include "support/scratch_file.hpp"
#include "support/texts.hpp"

namespace {

// --help and --version answer on standard output without starting the dialogue (the input
// holds a whole game, which is not played); anything else is a usage error with status 2 and
// nothing on standard output.
TEST(arguments, answers_help_and_version_and_refuses_every_other_argument) {
  const std::string refused = "Try 'snorkelbun --help' for more information.\n";
  const struct {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
    const char* why;
  } cases[] = {
      {{"--help"}, texts::usage, "", 0, "the usage"},
      {{"--version"}, "snorkelbun " SNORKELBUN_VERSION "\n", "", 0, "the project's version"},
      {{"-h"}, "", "snorkelbun: unexpected argument '-h'\n" + refused, 2, "no short options"},
      {{"--help=me"},
       "",
       "snorkelbun: unexpected argument '--help=me'\n" + refused,
       2,
       "no option takes a value"},
      {{""}, "", "snorkelbun: unexpected argument ''\n" + refused, 2, "an empty argument"},
      {{"--version", "--help"},
       "",
       "snorkelbun: unexpected argument '--help'\n" + refused,
       2,
       "one more after an answered one"},
      {{"yes"},
       "",
       "snorkelbun: unexpected argument 'yes'\n" + refused,
       2,
       "answers are read from standard input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    run_options options;
    options.arguments = c.arguments;
    const program_result run = run_program("yes\n\n1\n1\n1\nNo\n", options);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
}

// An answer that cannot be written is said on standard error, with status 1, as a failed output
// of the dialogue is.
TEST(arguments, an_answer_into_a_full_output_is_a_failure_said_on_standard_error) {
  SKIP_UNLESS_FULL_DEVICE();
  for (const char* argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    const scratch_file err_file;
    child_options options;
    options.arguments = {argument};
    const int out = open(full_device_path, O_WRONLY);
    const int err = open(err_file.path.c_str(), O_WRONLY);
    const child_end end = wait_program(start_program({-1, out, err}, options));
    close(out);
    close(err);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(err_file.read(), std::string("snorkelbun: cannot write standard output: ") +
                                   std::strerror(ENOSPC) + "\n");
  }
}

}  // namespace
