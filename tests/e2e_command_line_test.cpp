// e2e_command_line_test.cpp — the program's answers to its command line, byte for byte: the
// usage, the version, and every usage error.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/full_device.hpp"
#include "support/program_system.hpp"
#include "support/run_program.hpp"
#include "support/scratch_file.hpp"
#include "support/texts.hpp"

namespace {

const std::string try_help = "Try 'snorkelbun --help' for more information.\n";

// The licence file's first line (the licence's name) and its copyright line, which --version
// shows after the version.
std::string licence_lines() {
  std::ifstream licence(SNORKELBUN_LICENSE_FILE);
  std::string name;
  std::string line;
  std::getline(licence, name);
  while (std::getline(licence, line) && line.rfind("Copyright ", 0) != 0) {
  }
  return line + "\n" + name + "\n";
}

// --help and --version answer only as the one argument, on standard output, without starting
// the dialogue (the input holds a whole game, which is not played); every argument the program
// does not take is a usage error with status 2 and nothing on standard output. Arguments are
// echoed as typed, with nothing removed, their control characters and bytes that are not UTF-8
// escaped as the password's word has them, so that none acts on the terminal.
TEST(arguments, answers_help_and_version_and_refuses_what_it_does_not_take) {
  const std::string version =
      "snorkelbun " SNORKELBUN_VERSION "\n" + licence_lines() + texts::version_tail;
  const auto unexpected = [&](const std::string& shown) {
    return "snorkelbun: unexpected argument '" + shown + "'\n" + try_help;
  };
  const auto bad_count = [](const std::string& option, const std::string& range,
                            const std::string& shown) {
    return "snorkelbun: " + option + " takes a whole number from " + range + ", not '" + shown +
           "'\n";
  };
  const std::string empty =
      "snorkelbun: the password would be empty: ask for --letters, --symbols, --numbers or "
      "--word\n" +
      try_help;
  const struct {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
    const char* why;
  } cases[] = {
      {{"--help"}, texts::usage, "", 0, "the usage"},
      {{"-h"}, texts::usage, "", 0, "-h is --help"},
      {{"--he"}, texts::usage, "", 0, "an abbreviation"},
      {{"--version"}, version, "", 0, "the version, its copyright and licence"},
      {{"--help", "extra"}, "", unexpected("extra"), 2, "nothing after --help"},
      {{"-h", "--"}, "", unexpected("--"), 2, "not even --"},
      {{"--version", "--help"}, "", unexpected("--help"), 2, "one more after an answered one"},
      {{"-l", "3", "--help"}, "", unexpected("--help"), 2, "--help not the first"},
      {{"-wh"}, "", unexpected("-wh"), 2, "-h bundled"},
      {{"--", "--help"}, "", unexpected("--help"), 2, "an operand after --"},
      {{"--", "-l", "3"}, "", unexpected("-l"), 2, "options end at --"},
      {{"yes"}, "", unexpected("yes"), 2, "answers are read from standard input"},
      {{""}, "", unexpected(""), 2, "an empty argument"},
      {{"-"}, "", unexpected("-"), 2, "- is an operand"},
      {{"\x1b[31mred"}, "", unexpected("\\x1b[31mred"), 2, "an escape sequence"},
      {{"caf\xe9"}, "", unexpected("caf\\xe9"), 2, "not UTF-8"},
      {{"a b,[c]'d\\\t"}, "", unexpected("a b,[c]'d\\\\\\t"), 2, "nothing removed"},
      {{"--help=me"},
       "",
       "snorkelbun: option '--help' takes no value\n" + try_help,
       2,
       "--help takes no value"},
      {{"--word=secret"},
       "",
       "snorkelbun: option '--word' takes no value: the word is the first line of standard "
       "input\n" +
           try_help,
       2,
       "never the word as an argument"},
      {{"-x"}, "", "snorkelbun: unknown option '-x'\n" + try_help, 2, "an unknown short option"},
      {{"-l3x"},
       "",
       bad_count("--letters", "0 to 1000000", "3x"),
       2,
       "the rest of a bundle is the value"},
      {{"--colour"}, "", "snorkelbun: unknown option '--colour'\n" + try_help, 2, "unknown long"},
      {{"--\x1b[2J"}, "", "snorkelbun: unknown option '--\\x1b[2J'\n" + try_help, 2, "escaped"},
      {{"-l"}, "", "snorkelbun: option '-l' needs a value\n" + try_help, 2, "no value at the end"},
      {{"--count"}, "", "snorkelbun: option '--count' needs a value\n" + try_help, 2, "long too"},
      {{"--letters=-3"}, "", bad_count("--letters", "0 to 1000000", "-3"), 2, "negative"},
      {{"-s", "1000001"}, "", bad_count("--symbols", "0 to 1000000", "1000001"), 2, "too many"},
      {{"--numbers", "four"}, "", bad_count("--numbers", "0 to 1000000", "four"), 2, "no count"},
      {{"-n", ""}, "", bad_count("--numbers", "0 to 1000000", ""), 2, "an empty value"},
      {{"-l", "1\x1b"}, "", bad_count("--letters", "0 to 1000000", "1\\x1b"), 2, "value escaped"},
      {{"--letters", "1 [2"}, "", bad_count("--letters", "0 to 1000000", "1 [2"), 2, "as typed"},
      {{"--letters", "--symbols"},
       "",
       bad_count("--letters", "0 to 1000000", "--symbols"),
       2,
       "the next argument is the value, whatever it is"},
      {{"-c", "0", "-l", "1"}, "", bad_count("--count", "1 to 1000000000", "0"), 2, "no password"},
      {{"--count=1000000001", "-l1"},
       "",
       bad_count("--count", "1 to 1000000000", "1000000001"),
       2,
       "too many passwords"},
      {{"--count", "3"}, "", empty, 2, "no count and no word"},
      {{"-l", "0", "-s0", "--numbers=0"}, "", empty, 2, "every count 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (program_is_for_windows && c.why == std::string_view("not UTF-8")) {
      // A Windows program's command line is UTF-16: bytes that are not UTF-8 cannot reach it.
      continue;
    }
    run_options options;
    options.arguments = c.arguments;
    const program_result run = run_program("yes\n\n1\n1\n1\nNo\n", options);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
}

// The usage fits an 80-column terminal.
TEST(arguments, the_usage_fits_in_80_columns) {
  std::istringstream lines(texts::usage);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
}

// `--` alone ends the options before any: the dialogue, byte for byte as without arguments.
TEST(arguments, a_lone_double_dash_plays_the_dialogue) {
  const std::string input = "yes\n\n0\n0\n0\ntea\n";
  const program_result plain = run_program(input);
  run_options options;
  options.arguments = {"--"};
  const program_result dashed = run_program(input, options);
  EXPECT_EQ(dashed.status, 0);
  EXPECT_NE(plain.out.find(">>>>>> tea <<<<<<"), std::string::npos);
  EXPECT_EQ(dashed.out, plain.out);
  EXPECT_EQ(dashed.err, plain.err);
}

// An answer or a password that cannot be written is said on standard error, with status 1, as
// a failed output of the dialogue is.
TEST(arguments, an_output_that_fails_is_said_on_standard_error) {
  SKIP_UNLESS_FULL_DEVICE();
  const std::vector<std::string> argument_lists[] = {
      {"--help"}, {"--version"}, {"-l", "8", "-c", "3"}, {"-n", "100", "--count", "100000"}};
  for (const std::vector<std::string>& arguments : argument_lists) {
    SCOPED_TRACE(arguments.front());
    const scratch_file err_file;
    child_options options;
    options.arguments = arguments;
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
