// e2e_password_form_test.cpp — the command line's password form: the counts in every form the
// options take, the word from standard input and the one line it takes, the characters the
// options choose, each error, and memory that stays flat however many passwords are asked for.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/address_space_limit.hpp"
#include "support/child_process.hpp"
#include "support/full_device.hpp"
#include "support/lock_warning.hpp"
#include "support/passwords.hpp"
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
// nothing trimmed but a carriage return that ends the line (a file with CRLF line ends), "No" a
// word like any other, a last line without a line feed taken.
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
      {{"-w"}, " \ttea \n", "\\ttea\n", "nothing trimmed"},
      {{"-w"}, "tea\r\n", "tea\n", "a carriage return before the line feed left out"},
      {{"-w"},
       "tea\r\r\n",
       carriage_return_ends_lines ? "tea\n" : "tea\\r\n",
       "only the last one; on Windows, where \\r\\n ends the line, the one before it too"},
      {{"-w"}, "t\rea\n", "t\\rea\n", "one inside the line kept"},
      {{"-w"}, "tea\r", "tea\n", "one that ends the input"},
      {{"-w"},
       std::string(16u << 20, 'a') + "\r\n",
       std::string(16u << 20, 'a') + "\n",
       "the longest word, with its carriage return"},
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
// line, status 1, nothing on standard output. A standard input that cannot be read (closed, or
// a folder) is a read error, said with its reason, not an input that ended. (A word that shows as
// nothing beside a count is no error: password_form_test.cpp puts it on every place.)
TEST(password_form, a_word_that_cannot_be_taken_is_one_line_and_status_1) {
  const std::string cannot_read = "snorkelbun: cannot read standard input: ";
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::string err;
    const char* why;
    input_stream in = input_stream::file;
  } cases[] = {
      {{"-w"}, "", "snorkelbun: standard input ended before the word\n", "no line at all"},
      {{"-w", "-l3"},
       "",
       cannot_read + std::strerror(EBADF) + "\n",
       "standard input closed",
       input_stream::closed},
      {{"-w", "-l3"},
       "",
       cannot_read + std::strerror(EISDIR) + "\n",
       "standard input a folder",
       input_stream::directory},
      {{"-w", "-l3"}, "\xff\n", "snorkelbun: the word is not valid UTF-8\n", "not UTF-8"},
      {{"-w", "-l3"},
       std::string((16u << 20) + 1, 'a') + "\n",
       "snorkelbun: the word is longer than 16 MiB\n",
       "over 16 MiB"},
      {{"-w", "-l3"},
       std::string((16u << 20) + 1, 'a') + "\r\n",
       "snorkelbun: the word is longer than 16 MiB\n",
       "over 16 MiB before a carriage return"},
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
    run_options options;
    options.arguments = c.arguments;
    options.in = c.in;
    const program_result run = run_program(c.input, options);
    EXPECT_EQ(run.out, "");
    if (program_is_for_windows && c.in != input_stream::file) {
      // Wine gives a closed standard input its working folder, which reads as no folder does
      // elsewhere (bad_input.a_closed_or_unreadable_standard_input_is_a_read_error): only the
      // line's start is the program's.
      EXPECT_EQ(run.err.rfind(cannot_read, 0), 0u) << run.err;
    } else {
      EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(run.status, 1);
  }
}

// How a shell hands the program its standard input.
enum class feed { file, pipe, socket };

// Runs `sh -c script`, in which "$@" starts the program (through its launcher, when there is
// one), with `input` on its standard input through `how`; gives what it writes and its status.
program_result run_shell(const std::string& script, const std::string& input, feed how) {
  std::signal(SIGPIPE, SIG_IGN);
  const scratch_file in_file(input);
  const scratch_file out_file;
  const scratch_file err_file;
  int ends[2] = {-1, -1};
  if (how == feed::file) {
    ends[0] = open(in_file.path.c_str(), O_RDONLY);
  } else if (how == feed::pipe) {
    EXPECT_EQ(pipe(ends), 0);
  } else {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  }
  const int out = open(out_file.path.c_str(), O_WRONLY);
  const int err = open(err_file.path.c_str(), O_WRONLY);
  const pid_t child = fork();
  if (child == 0) {
    if (dup2(ends[0], 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(126);
    }
    for (int fd = 3; fd < 4096; ++fd) {
      close(fd);
    }
    alarm(60);
    std::vector<const char*> argv = {"sh", "-c", script.c_str(), "sh"};
    if (program_is_launched) {
      argv.push_back(program_launcher);
    }
    argv.push_back(SNORKELBUN_PROGRAM);
    argv.push_back(nullptr);
    execv("/bin/sh", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(ends[0]);
  close(out);
  close(err);
  if (how != feed::file) {
    for (std::size_t at = 0; at < input.size();) {
      const ssize_t written = write(ends[1], input.data() + at, input.size() - at);
      if (written <= 0) {
        break;
      }
      at += static_cast<std::size_t>(written);
    }
    close(ends[1]);
  }
  program_result result;
  result.status = wait_program(child).status;
  result.out = out_file.read();
  result.err = err_file.read();
  return result;
}

// --word takes exactly the first line, and what follows it is the next reader's, as a shell's
// `read` leaves it: a file is sought back to just after the line feed, a pipe or a socket read a
// byte at a time. Each case checks what the next reader gets: `cat` after the program, or the
// shell's `read` taking turns with it in a loop.
TEST(password_form, the_word_takes_one_line_and_leaves_the_rest_to_the_next_reader) {
  const std::string then_cat = "{ \"$@\" -w; cat; }";
  const std::string turns =
      "while IFS= read -r name; do printf '%s:' \"$name\"; \"$@\" -w || exit; done";
  const std::string long_word(100000, 'x');
  const struct {
    std::string script;
    feed how;
    std::string input;
    std::string out;
    const char* why;
  } cases[] = {
      {then_cat, feed::file, "tea\nrest\nmore\n", "tea\nrest\nmore\n", "a file"},
      {then_cat, feed::pipe, "tea\nrest\nmore\n", "tea\nrest\nmore\n", "a pipe"},
      {then_cat, feed::socket, "tea\nrest\nmore\n", "tea\nrest\nmore\n", "a socket"},
      {then_cat, feed::file, "tea\r\nrest\r\n", "tea\nrest\r\n", "a file with CRLF line ends"},
      {then_cat, feed::pipe, "tea\r\nrest\r\n", "tea\nrest\r\n", "a pipe with CRLF line ends"},
      {then_cat, feed::file, long_word + "\nrest\n", long_word + "\nrest\n",
       "a line longer than a read of the file"},
      {then_cat, feed::pipe, long_word + "\nrest\n", long_word + "\nrest\n",
       "a long line from a pipe"},
      {then_cat, feed::file, "tea", "tea\n", "a last line without a line feed"},
      {turns, feed::pipe, "one\nfirst\ntwo\nsecond\n", "one:first\ntwo:second\n",
       "the shell's read and the program in turns, on a pipe"},
      {turns, feed::file, "one\nfirst\ntwo\nsecond\n", "one:first\ntwo:second\n",
       "in turns, on a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const program_result run = run_shell(c.script, c.input, c.how);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

// --symbol-set, --exclude and --no-look-alikes: each password holds exactly its counts of each
// kind, every character from the pool of its kind as the options leave it, and over many
// passwords every character of those pools comes up, so that the options take out exactly what
// they say. A kind left with no character is no matter while its count is 0.
TEST(password_form, the_characters_options_leave_exactly_their_pools) {
  const std::string no_look_alikes = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> pools[3];  // letters, symbols, digits, one character a member
    std::size_t counts[3];
    const char* why;
  } cases[] = {
      {{"-l8", "-s4", "-n4", "--symbol-set=-_.~", "--no-look-alikes", "-c", "20000"},
       {characters_of(no_look_alikes), characters_of("-_.~"), characters_of("23456789")},
       {8, 4, 4},
       "a set safe in a URL, without look-alikes"},
      {{"-l2", "-s", "6", "--symbol-set=\xe2\x82\xac\xc2\xa3\xc3\x9f\xf0\x9f\x90\x8d!", "-n2", "-c",
        "5000"},
       {characters_of(letters), characters_of("\xe2\x82\xac\xc2\xa3\xc3\x9f\xf0\x9f\x90\x8d!"),
        characters_of(numbers)},
       {2, 6, 2},
       "symbols of other scripts, of two to four bytes"},
      {{"-l", "50000", "-s", "50000", "-n", "50000", "--exclude=aeiouAEIOU0!#\xe2\x82\xac"},
       {characters_of("bcdfghjklmnpqrstvwxyzBCDFGHJKLMNPQRSTVWXYZ"), characters_of("$%&()*+"),
        characters_of("123456789")},
       {50000, 50000, 50000},
       "characters of each kind excluded, and one of none"},
      {{"-l", "20000", "-s", "9", "--symbol-set=|\xe2\x82\xac-", "--exclude=x\xe2\x82\xac",
        "--no-look-alikes"},
       {characters_of("abcdefghijkmnpqrstuvwyzABCDEFGHJKLMNPQRSTUVWXYZ"), characters_of("-"), {}},
       {20000, 9, 0},
       "a set beyond ASCII of which only ASCII is left"},
      {{"-n", "10000", "--exclude=" + std::string(letters) + std::string(symbols)},
       {{}, {}, characters_of(numbers)},
       {0, 0, 10000},
       "kinds left empty while their counts are 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const program_result run = run_with(c.arguments);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.status, 0);
    std::set<std::string> seen[3];
    for (const std::string& password : lines_of(run.out)) {
      std::size_t of_kind[3] = {0, 0, 0};
      for (const std::string& character : characters_of(password)) {
        bool found = false;
        for (std::size_t k = 0; k < 3 && !found; ++k) {
          if (std::find(c.pools[k].begin(), c.pools[k].end(), character) != c.pools[k].end()) {
            ++of_kind[k];
            seen[k].insert(character);
            found = true;
          }
        }
        ASSERT_TRUE(found) << "'" << character << "' in " << password;
      }
      for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(of_kind[k], c.counts[k]) << password;
      }
    }
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(seen[k], std::set<std::string>(c.pools[k].begin(), c.pools[k].end()));
    }
  }
}

// Memory stays flat however many passwords are written: a million, each with a word, within
// an address space of 16 MiB, in which a few bytes kept per password would run out, and with
// the same peak resident set, within a quarter of a MiB, as a hundred thousand.
TEST(password_form, a_million_passwords_in_flat_memory) {
  SKIP_UNLESS_ADDRESS_SPACE_CAN_BE_LIMITED();
  const auto run_count = [](const char* count) {
    child_options options;
    options.arguments = {"-l8", "-s4", "-n4", "-w", "--count", count};
    options.address_space_limit = std::uint64_t{16} << 20;
    const run_on_files_result run = run_on_files("hello\n", options, false);
    EXPECT_EQ(run.end.status, 0) << count;
    EXPECT_EQ(run.err, "") << count;
    return run.end.peak_rss_bytes;
  };
  // By a hundred thousand passwords every buffer has been written whole (the output's 64 KiB,
  // the random block's), and the C library's pages they use are in: what a million add is what
  // they keep, which a byte a password would make 900 KB.
  const std::uint64_t hundred_thousand = run_count("100000");
  const std::uint64_t million = run_count("1000000");
  EXPECT_LT(million, hundred_thousand + (std::uint64_t{256} << 10))
      << "peak resident set " << hundred_thousand << " bytes for a hundred thousand passwords, "
      << million << " for a million";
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

// An output that fails stops the drawing: a billion passwords written to /dev/full end at the
// first write, with status 1 and its reason, having taken only the random bytes of the passwords
// drawn before it, a few blocks, which the recording build counts. A program that drew on would
// take some 15 GB for them; its record is cut at 1 MiB (RLIMIT_FSIZE), which ends it there.
TEST(password_form, an_output_that_fails_stops_the_drawing) {
  SKIP_UNLESS_FULL_DEVICE();
  if (SNORKELBUN_RECORDING_PROGRAM[0] == '\0') {
    GTEST_SKIP() << "the program under test was built elsewhere, with no build that records its "
                    "random bytes";
  }
  const scratch_file record;
  const scratch_file err_file;
  child_options options;
  options.program = SNORKELBUN_RECORDING_PROGRAM;
  options.arguments = {record.path, "-l8", "-c", "1000000000"};
  options.file_size_limit = std::uint64_t{1} << 20;
  const int out = open(full_device_path, O_WRONLY);
  const int err = open(err_file.path.c_str(), O_WRONLY);
  const child_end end = wait_program(start_program({-1, out, err}, options));
  close(out);
  close(err);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(
      without_lock_warning(err_file.read()),
      std::string("snorkelbun: cannot write standard output: ") + std::strerror(ENOSPC) + "\n");
  EXPECT_LE(record.read().size(), std::size_t{256} << 10) << "random bytes taken";
}

}  // namespace
