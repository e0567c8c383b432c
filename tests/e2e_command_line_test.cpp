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

// `count` characters in UTF-8, from the code point `first` on (all below U+0800, two bytes each).
std::string characters_from(char32_t first, std::size_t count) {
  std::string text;
  for (char32_t cp = first; cp < first + count; ++cp) {
    text += static_cast<char>(0xC0 | (cp >> 6));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return text;
}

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

// --help and --version answer on standard output wherever they stand, as a GNU tool's do: the
// options are read in order and the first of the two ends the reading, so that an option refused
// before it is a usage error and nothing after it matters, while an operand, refused only once
// every option is read, never keeps them from answering. Neither starts the dialogue (the input
// holds a whole game, which is not played). Every argument the program does not take is a usage
// error with status 2 and nothing on standard output. Arguments are echoed as typed, with
// nothing removed, their control characters and bytes that are not UTF-8 escaped as the
// password's word has them, so that none acts on the terminal.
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
  const auto not_printable = [](const std::string& shown) {
    return "snorkelbun: --symbol-set takes printable characters other than the blank, not " +
           shown + "\n";
  };
  const auto none_left = [](const std::string& option) {
    return "snorkelbun: no character is left for --" + option + " to draw from\n";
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
      {{"--help", "extra"}, texts::usage, "", 0, "an operand after --help"},
      {{"extra", "--help"}, texts::usage, "", 0, "an operand before it, refused only at the end"},
      {{"-h", "--"}, texts::usage, "", 0, "-- after it"},
      {{"--version", "--help"}, version, "", 0, "the first of the two wins"},
      {{"--help", "--version"}, texts::usage, "", 0, "the first of the two wins, either way"},
      {{"-l", "3", "--help"}, texts::usage, "", 0, "--help after options"},
      {{"-l3", "-s", "2", "--version", "-c", "5"}, version, "", 0, "--version among options"},
      {{"-wh"}, texts::usage, "", 0, "-h bundled"},
      {{"--help", "--bogus", "-l", "x"}, texts::usage, "", 0, "nothing after it is read"},
      {{"--bogus", "--help"},
       "",
       "snorkelbun: unknown option '--bogus'\n" + try_help,
       2,
       "an option refused before it, as in ls --bogus --help"},
      {{"-l", "x", "--help"},
       "",
       bad_count("--letters", "0 to 1000000", "x"),
       2,
       "a value refused before it"},
      {{"-l", "--help"},
       "",
       bad_count("--letters", "0 to 1000000", "--help"),
       2,
       "--help as the value of the option before it"},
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
      {{"--sym=3"},
       "",
       "snorkelbun: option '--sym' is ambiguous: '--symbols' or '--symbol-set'\n" + try_help,
       2,
       "an abbreviation of two options"},
      {{"--n", "3"},
       "",
       "snorkelbun: option '--n' is ambiguous: '--numbers' or '--no-look-alikes'\n" + try_help,
       2,
       "an abbreviation of two options, its value apart"},
      {{"-s4", "--symbol-set=-_-"}, "", "snorkelbun: --symbol-set holds '-' twice\n", 2, "twice"},
      {{"--symbol-set=\xe2\x82\xac\xc2\xa3\xe2\x82\xac"},
       "",
       "snorkelbun: --symbol-set holds '\xe2\x82\xac' twice\n",
       2,
       "a character of several bytes twice"},
      {{"--symbol-set=-a"},
       "",
       "snorkelbun: --symbol-set holds 'a', a character of --letters too\n",
       2,
       "a letter is of two kinds"},
      {{"--symbol-set=7"},
       "",
       "snorkelbun: --symbol-set holds '7', a character of --numbers too\n",
       2,
       "a digit is of two kinds"},
      {{"--symbol-set", "- _"}, "", not_printable("' '"), 2, "a blank"},
      {{"--symbol-set=-\t"}, "", not_printable("'\\t'"), 2, "a tab"},
      {{"--symbol-set=\xe2\x80\x8b"}, "", not_printable("'\\u200b'"), 2, "a zero-width space"},
      {{"--symbol-set=caf\xe9"},
       "",
       "snorkelbun: --symbol-set takes UTF-8 text, not 'caf\\xe9'\n",
       2,
       "not UTF-8"},
      {{"--symbol-set=" + characters_from(0x100, 129)},
       "",
       "snorkelbun: --symbol-set takes at most 128 characters, not 129\n",
       2,
       "too many"},
      {{"-l3", "--exclude=\xff"},
       "",
       "snorkelbun: --exclude takes UTF-8 text, not '\\xff'\n",
       2,
       "--exclude not UTF-8"},
      {{"-s2", "--symbol-set="}, "", none_left("symbols"), 2, "an empty symbol set"},
      {{"-n3", "-l1", "--exclude=0123456789"}, "", none_left("numbers"), 2, "every digit out"},
      {{"-l1", "--exclude", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
       "",
       none_left("letters"),
       2,
       "every letter out"},
      {{"--symbol-set=|", "--no-look-alikes", "-s1"},
       "",
       none_left("symbols"),
       2,
       "a look-alike, the only symbol"},
      {{"--symbol-set=-", "--exclude=-", "-s1", "-w"},
       "",
       none_left("symbols"),
       2,
       "the word does not make up for it"},
      {{"--count", "3"}, "", empty, 2, "no count and no word"},
      {{"-l", "0", "-s0", "--numbers=0"}, "", empty, 2, "every count 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (program_is_for_windows &&
        std::string_view(c.why).find("not UTF-8") != std::string_view::npos) {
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
