// e2e_password_form_test.cpp — the command line's password form: the counts in every form the
// options take, the word from standard input, each error, and memory that stays flat however
// many passwords are asked for.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/address_space_limit.hpp"
#include "support/child_process.hpp"
#include "support/program_launcher.hpp"
#include "support/program_system.hpp"
#include "support/run_program.hpp"
#include "support/scratch_file.hpp"

namespace {

constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view numbers = "0123456789";
constexpr std::string_view symbols = "!#$%&()*+";

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(start, out.size()) << "the output ends with a line feed";
  return lines;
}

std::size_t count_of(std::string_view password, std::string_view pool) {
  std::size_t count = 0;
  for (const char c : password) {
    count += pool.find(c) != std::string_view::npos ? 1 : 0;
  }
  return count;
}

program_result run_with(const std::vector<std::string>& arguments, std::string_view input = {}) {
  run_options options;
  options.arguments = arguments;
  return run_program(input, options);
}

// Each option in each of getopt_long's forms: exactly the characters asked for, one password a
// line, nothing else on either stream, and the same code's count rule as the dialogue's.
TEST(password_form, every_option_form_gives_exactly_its_counts) {
  const struct {
    std::vector<std::string> arguments;
    std::size_t letters, symbols, numbers, passwords;
    const char* why;
  } cases[] = {
      {{"--letters=12"}, 12, 0, 0, 1, "long with ="},
      {{"--letters", "12"}, 12, 0, 0, 1, "long, the value apart"},
      {{"-l12"}, 12, 0, 0, 1, "short, the value attached"},
      {{"-l", "12"}, 12, 0, 0, 1, "short, the value apart"},
      {{"--let=12"}, 12, 0, 0, 1, "an abbreviation"},
      {{"--symbols=5", "--numbers", "7"}, 0, 5, 7, 1, "symbols and numbers"},
      {{"-s", "5", "-n7"}, 0, 5, 7, 1, "their short forms"},
      {{"-l8", "-s4", "-n4"}, 8, 4, 4, 1, "all three"},
      {{"-l", "3", "-l", "5"}, 5, 0, 0, 1, "the last of a repeated option"},
      {{"-l", " +1_0\t"}, 10, 0, 0, 1, "the count rule: white space, a sign, an underscore"},
      {{"-n", "\xef\xbc\x93"}, 0, 0, 3, 1, "the count rule: a full-width digit"},
      {{"-l", "1000000"}, 1000000, 0, 0, 1, "the largest count"},
      {{"-l", "0", "-n", "2"}, 0, 0, 2, 1, "a count of 0"},
      {{"--count=3", "-l2"}, 2, 0, 0, 3, "--count with ="},
      {{"-c", "4", "-s1"}, 0, 1, 0, 4, "-c apart"},
      {{"-n1", "--"}, 0, 0, 1, 1, "-- at the end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const program_result run = run_with(c.arguments);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> passwords = lines_of(run.out);
    ASSERT_EQ(passwords.size(), c.passwords);
    for (const std::string& password : passwords) {
      EXPECT_EQ(count_of(password, letters), c.letters);
      EXPECT_EQ(count_of(password, symbols), c.symbols);
      EXPECT_EQ(count_of(password, numbers), c.numbers);
      EXPECT_EQ(password.size(), c.letters + c.symbols + c.numbers) << "nothing else";
    }
  }
}

// The word is standard input's first line as it stands, rendered as the dialogue renders it:
// nothing trimmed, "No" a word like any other, a last line without a line feed taken.
TEST(password_form, the_word_is_the_first_line_of_standard_input_as_it_stands) {
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::string out;
    const char* why;
  } cases[] = {
      {{"--word"}, "hello world\nsecond line\n", "helloworld\n", "blanks vanish, one line read"},
      {{"-w"}, "No\n", "No\n", "No is a word here"},
      {{"-w"}, "it's\n", "\"its\"\n", "an apostrophe"},
      {{"-w"},
       " \ttea\r\n",
       carriage_return_ends_lines ? "\\ttea\n" : "\\ttea\\r\n",
       "nothing trimmed, but on Windows the line end \\r\\n"},
      {{"-w"}, "\x1b[31mred\n", "\\x1b31mred\n", "an escape sequence"},
      {{"-w"}, "last", "last\n", "a last line without a line feed"},
      {{"-w", "--count", "3"}, "tea\n", "tea\ntea\ntea\n", "the same word in each"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const program_result run = run_with(c.arguments, c.input);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }

  // A bundle with the word, which stands whole among the drawn letters.
  const program_result run = run_with({"-wl3", "-c", "2"}, "~~\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> passwords = lines_of(run.out);
  ASSERT_EQ(passwords.size(), 2u);
  for (const std::string& password : passwords) {
    EXPECT_EQ(password.size(), 5u);
    EXPECT_EQ(count_of(password, letters), 3u);
    EXPECT_NE(password.find("~~"), std::string::npos) << password;
  }
}

// A word that cannot be taken, or a password that would be empty once the word is read: one
// line, status 1, nothing on standard output.
TEST(password_form, a_word_that_cannot_be_taken_is_one_line_and_status_1) {
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::string err;
    const char* why;
  } cases[] = {
      {{"-w"}, "", "snorkelbun: standard input ended before the word\n", "no line at all"},
      {{"-w", "-l3"}, "\xff\n", "snorkelbun: the word is not valid UTF-8\n", "not UTF-8"},
      {{"-w", "-l3"},
       std::string((16u << 20) + 1, 'a') + "\n",
       "snorkelbun: the word is longer than 16 MiB\n",
       "over 16 MiB"},
      {{"-w"},
       " ,[]\n",
       "snorkelbun: the word shows as nothing and every count is 0: the password would be "
       "empty\n",
       "a word that renders to nothing"},
      {{"-w", "-c", "5"},
       "\n",
       "snorkelbun: the word shows as nothing and every count is 0: the password would be "
       "empty\n",
       "an empty word"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const program_result run = run_with(c.arguments, c.input);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 1);
  }
  // The same empty word beside a count is no error: the password is the drawn characters.
  const program_result run = run_with({"-w", "-n", "2"}, " ,[]\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.size(), 3u);
}

// Memory stays flat however many passwords are written: a million, each with a word, within
// an address space of 16 MiB, in which a few bytes kept per password would run out, and with
// the same peak resident set as a thousand.
TEST(password_form, a_million_passwords_in_flat_memory) {
  SKIP_UNLESS_ADDRESS_SPACE_CAN_BE_LIMITED();
  const auto run_count = [](const char* count) {
    const scratch_file in_file("hello\n");
    const scratch_file err_file;
    child_options options;
    options.arguments = {"-l8", "-s4", "-n4", "-w", "--count", count};
    options.address_space_limit = std::uint64_t{16} << 20;
    const int in = open(in_file.path.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(err_file.path.c_str(), O_WRONLY);
    const child_end end = wait_program(start_program({in, out, err}, options));
    close(in);
    close(out);
    close(err);
    EXPECT_EQ(end.status, 0) << count;
    EXPECT_EQ(err_file.read(), "") << count;
    return end.peak_rss_bytes;
  };
  const std::uint64_t thousand = run_count("1000");
  const std::uint64_t million = run_count("1000000");
  EXPECT_LT(million, thousand + (std::uint64_t{256} << 10))
      << "peak resident set " << thousand << " bytes for a thousand passwords, " << million
      << " for a million";
}

// The largest count is taken, and its passwords flow within the same address space until their
// reader stops reading: a pipe read for 4 MB, then closed, which ends the program by SIGPIPE.
TEST(password_form, the_largest_count_writes_until_the_reader_stops) {
  if (SNORKELBUN_PROGRAM_SANITIZED || program_is_launched) {
    GTEST_SKIP() << "a sanitized or emulated program needs more address space than the limit";
  }
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  child_options options;
  options.arguments = {"-l", "6", "-n", "1", "--count", "1000000000"};
  options.address_space_limit = std::uint64_t{16} << 20;
  const pid_t pid = start_program({-1, out[1], -1}, options);
  close(out[1]);
  std::string taken;
  while (taken.size() < (std::size_t{4} << 20)) {
    char buffer[65536];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    ASSERT_GT(got, 0) << "the output ended after " << taken.size() << " bytes";
    taken.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  EXPECT_EQ(wait_program(pid).status, 128 + SIGPIPE);
  const std::string whole = taken.substr(0, taken.rfind('\n') + 1);
  const std::vector<std::string> passwords = lines_of(whole);
  EXPECT_GT(passwords.size(), 500000u);
  for (const std::string& password : passwords) {
    ASSERT_EQ(password.size(), 7u) << password;
    ASSERT_EQ(count_of(password, numbers), 1u) << password;
  }
}

}  // namespace
