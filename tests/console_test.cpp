// console_test.cpp — the console over real descriptors: lines, over-long answers, wiping,
// read and write failures, and non-blocking descriptors.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "console/descriptor_io.hpp"
#include "secrets/pages.hpp"
#include "support/full_device.hpp"
#include "support/open_descriptors.hpp"
#include "support/scratch_file.hpp"

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace {

using namespace std::string_literals;

// A reply as text, to compare a whole sequence of them at once.
std::string shown(const reply& r) {
  switch (r.kind) {
    case reply_kind::line:
      return "line:" + std::string(r.text);
    case reply_kind::too_long:
      return "too long";
    case reply_kind::over:
      return "over";
  }
  return "?";
}

// The replies to prompts until the dialogue would be over, reading `input` from a file.
std::vector<std::string> replies(const std::string& input, console_limits limits) {
  const scratch_file in_file(input);
  const int in = open_to_read(in_file.path);
  const int out = open_to_write(null_device);
  std::vector<std::string> seen;
  {
    console io({in, out, out}, limits);
    for (int asked = 0; asked < 10; ++asked) {
      seen.push_back(shown(io.prompted_read("?")));
      if (seen.back() == "over") {
        break;
      }
    }
  }
  close(in);
  close(out);
  return seen;
}

// With a buffer of 4 bytes every line crosses reads and most make the buffer grow or move; an
// answer of up to 6 bytes is taken. What follows an over-long answer in the same read is kept.
TEST(console, reads_lines_across_reads_and_drops_over_long_ones) {
  const struct {
    std::string input;
    std::vector<std::string> expected;
    const char* why;
  } cases[] = {
      {"", {"over"}, "no input at all"},
      {"a\nbc\n", {"line:a", "line:bc", "over"}, "two short lines"},
      {"\n\n", {"line:", "line:", "over"}, "empty lines"},
      {"abc", {"line:abc", "over"}, "a last line without a line feed"},
      {"a\r\n",
       {carriage_return_ends_lines ? "line:a" : "line:a\r", "over"},
       "a carriage return before the line feed stays, but for Windows' line end"},
      {"a\rb\n", {"line:a\rb", "over"}, "a carriage return within the line stays"},
      {"123456\r\n7\n",
       {carriage_return_ends_lines ? "line:123456" : "too long", "line:7", "over"},
       "the longest answer and a carriage return: Windows' line end, or one byte too many"},
      {"1234567\r\nok\n", {"too long", "line:ok", "over"}, "too long with Windows' line end"},
      {"12345\r", {"line:12345\r", "over"}, "a carriage return last, with no line feed, stays"},
      {"123456\r", {"too long", "over"}, "so it counts: one byte too long"},
      {"123456\n7\n", {"line:123456", "line:7", "over"}, "the longest answer, and one after it"},
      {"123456", {"line:123456", "over"}, "the longest answer, last and without a line feed"},
      {"1234567\nok\n", {"too long", "line:ok", "over"}, "one byte too long"},
      {"1234567", {"too long", "over"}, "too long, last and without a line feed"},
      {std::string(100, 'x') + "\nok\n" + std::string(7, 'y') + "\n\n",
       {"too long", "line:ok", "too long", "line:", "over"},
       "dropped over many reads, twice"},
      {"ab\n" + std::string(20, 'x') + "\nc",
       {"line:ab", "too long", "line:c", "over"},
       "dropped between two answers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(replies(c.input, {4, 6}), c.expected);
  }
  // A buffer larger than the longest answer finds the line feed of an over-long one at once.
  EXPECT_EQ(replies("abcd\nabc\n", {64, 3}),
            (std::vector<std::string>{"too long", "line:abc", "over"}));
}

// The answer handed out is wiped, with its line feed, as soon as the next prompt is asked.
TEST(console, wipes_an_answer_at_the_next_prompt) {
  const scratch_file in_file("secret\nnext\n");
  const int in = open_to_read(in_file.path);
  const int out = open_to_write(null_device);
  console io({in, out, out});
  const reply first = io.prompted_read("?");
  ASSERT_EQ(shown(first), "line:secret");
  EXPECT_EQ(shown(io.prompted_read("?")), "line:next");
  EXPECT_EQ(std::string(first.text.data(), first.text.size() + 1), std::string(7, '\0'));
  close(in);
  close(out);
}

// Unread input moved to the front of the buffer leaves nothing behind where it stood: with a
// buffer of 4 bytes the second line is moved before the rest of it is read, and once every
// answer has been handed out and wiped and the input has ended, the whole buffer is zero.
TEST(console, moving_unread_input_to_the_front_leaves_none_of_it_behind) {
  const struct {
    std::string input;
    std::string first;
    std::string second;
    const char* why;
  } rows[] = {
      {"a\nbc", "line:a", "line:bc", "moved clear of where it stood"},
      {"\nbcd", "line:", "line:bcd", "moved onto part of where it stood"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const scratch_file in_file(row.input);
    const int in = open_to_read(in_file.path);
    const int out = open_to_write(null_device);
    {
      console io({in, out, out}, {4, 6});
      const reply first = io.prompted_read("?");
      EXPECT_EQ(shown(first), row.first);
      const reply second = io.prompted_read("?");
      EXPECT_EQ(shown(second), row.second);
      EXPECT_EQ(shown(io.prompted_read("?")), "over");
      if (first.text.data() != second.text.data()) {
        ADD_FAILURE() << "the second line is not at the front of the same buffer";
      } else {
        EXPECT_EQ(std::string(second.text.data(), 4), std::string(4, '\0'));
      }
    }
    close(in);
    close(out);
  }
}

// A read error ends the dialogue and is kept for the caller to report; the prompt was written.
// The input is a descriptor open for writing only, which neither system lets be read.
TEST(console, a_read_error_is_over_and_kept) {
  const scratch_file out_file;
  const scratch_file in_file;
  const int in = open_to_write(in_file.path);
  const int out = open_to_write(out_file.path);
  {
    console io({in, out, out});
    EXPECT_EQ(shown(io.prompted_read("prompt")), "over");
    EXPECT_EQ(io.read_error(), EBADF);
    EXPECT_FALSE(io.output_failed());
  }
  EXPECT_EQ(out_file.read(), "prompt");
  close(in);
  close(out);
}

// Pieces are written in order, those larger than the buffer straight from where they are.
TEST(console, writes_pieces_of_any_size_in_order) {
  const scratch_file out_file;
  const int out = open_to_write(out_file.path);
  {
    console io({-1, out, out}, {8, 8});
    io.print_text({"ab", "", "0123456789abcdef", "cd", "efghijkl", "m"});
    EXPECT_TRUE(io.flush());
  }
  EXPECT_EQ(out_file.read(), "ab0123456789abcdefcdefghijklm\n");
  close(out);
}

// Once the output cannot be written, asking is over at once: the input is not read, however
// long it would have to wait.
TEST(console, a_failed_output_is_over_before_any_read) {
#if defined(_WIN32)
  GTEST_SKIP() << "no full device, nor a pipe to look into without reading it, on Windows";
#else
  SKIP_UNLESS_FULL_DEVICE();
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(write(input[1], "yes\n", 4), 4);
  const int out = open(full_device_path, O_WRONLY);
  {
    console io({input[0], out, out});
    EXPECT_EQ(shown(io.prompted_read("prompt")), "over");
    EXPECT_TRUE(io.output_failed());
    EXPECT_EQ(io.read_error(), 0);
  }
  // Non-blocking now, so that a console that did read the answer fails here instead of hanging.
  ASSERT_EQ(fcntl(input[0], F_SETFL, fcntl(input[0], F_GETFL) | O_NONBLOCK), 0);
  char left[8];
  EXPECT_EQ(read(input[0], left, sizeof left), 4) << "the answer is still unread";
  close(input[0]);
  close(input[1]);
  close(out);
#endif
}

// A non-blocking input that has nothing yet is waited on; a non-blocking output that is full
// is waited on until its reader takes more. The reader gives up after ten seconds, so that a
// console that writes less than everything fails the test instead of holding the run up; it
// then closes its end, so that a console still writing fails too.
TEST(console, waits_on_non_blocking_descriptors) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows' pipes have no O_NONBLOCK";
#else
  int input[2];
  int output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  for (const int fd : {input[0], output[1]}) {
    ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
  }
  const std::string large(1u << 20, 'p');
  std::string received;
  std::thread other_side([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[4096];
    while (received.size() < large.size() + 2) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd readable{output[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
        close(output[0]);
        output[0] = -1;
        break;
      }
      const ssize_t got = read(output[0], buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      received.append(buffer, static_cast<std::size_t>(got));
    }
    static_cast<void>(write(input[1], "late\n", 5));
  });
  {
    console io({input[0], output[1], output[1]});
    io.print_text(large);
    EXPECT_EQ(shown(io.prompted_read("?")), "line:late");
  }
  other_side.join();
  EXPECT_TRUE(received == large + "\n?") << "received " << received.size() << " bytes";
  for (const int fd : {input[0], input[1], output[0], output[1]}) {
    close(fd);
  }
#endif
}

// A secret piece is wiped where it stands as soon as the console has taken it: one copied into
// the output buffer at once, one larger than the buffer as write() takes it, every byte of it. A
// constant text is written as it is.
TEST(console, a_secret_piece_is_wiped_where_it_stood_once_taken) {
  const struct {
    std::size_t size;
    const char* why;
  } rows[] = {
      {5, "copied into the output buffer"},
      {(std::size_t{64} << 10) * 3 + 100, "written straight from where it stands, in parts"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    std::string secret(row.size, '\0');
    for (std::size_t at = 0; at < secret.size(); ++at) {
      secret[at] = static_cast<char>('a' + at % 26);
    }
    const std::string written = secret;
    const scratch_file out_file;
    const int out = open_to_write(out_file.path);
    {
      console io({-1, out, out}, {8, 8});
      io.print_text({"<", std::span<char>(secret), ">"});
      EXPECT_EQ(secret.find_first_not_of('\0'), std::string::npos)
          << "not wiped from " << secret.find_first_not_of('\0') << " on";
      EXPECT_TRUE(io.flush());
    }
    EXPECT_TRUE(out_file.read() == "<" + written + ">\n");
    close(out);
  }
}

// An answer too long to be taken leaves nothing of itself in the input buffer once it is
// dropped: neither what filled the buffer before the drop began, nor what later reads brought,
// nor its tail in the read that also holds the next answer. With a buffer of 8 bytes and answers
// of up to 3, read from a file, the next answer "ok" then stands at a known place in that
// buffer, and every other byte of it is zero.
TEST(console, a_dropped_answer_leaves_nothing_of_itself_in_the_buffer) {
  const struct {
    std::string input;
    std::size_t before;
    const char* why;
  } rows[] = {
      {"abcdefgh"
       "i\nok\n",
       2, "what filled the buffer, outlasting a shorter last read"},
      {"abcdefgh"
       "ABCDEFGH"
       "i\nok\n",
       2, "a whole read in the middle"},
      {"abcdefgh"
       "ijk\nok\n",
       4, "the tail before the line feed, in the last read"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const scratch_file in_file(row.input);
    const int in = open_to_read(in_file.path);
    const int out = open_to_write(null_device);
    {
      console io({in, out, out}, {8, 3});
      EXPECT_EQ(shown(io.prompted_read("?")), "too long");
      const reply next = io.prompted_read("?");
      ASSERT_EQ(shown(next), "line:ok");
      const std::string expected =
          std::string(row.before, '\0') + "ok\n" + std::string(8 - row.before - 3, '\0');
      EXPECT_EQ(std::string(next.text.data() - row.before, 8), expected);
    }
    close(in);
    close(out);
  }
}

// After a long answer the input buffer goes back to its usual size at the next read, whatever
// size it had grown to: the next answer is read into a buffer of its own, pages away from the
// large one, not after the long answer in it.
TEST(console, the_input_buffer_shrinks_back_after_any_long_answer) {
  const struct {
    std::size_t length;
    const char* why;
  } rows[] = {
      {5, "grown once"},
      {9, "grown twice"},
      {20, "grown to its largest"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const std::string answer(row.length, 'a');
    const scratch_file in_file(answer + "\nok\n");
    const int in = open_to_read(in_file.path);
    const int out = open_to_write(null_device);
    {
      console io({in, out, out}, {4, 20});
      const reply first = io.prompted_read("?");
      ASSERT_EQ(shown(first), "line:" + answer);
      const char* const large = first.text.data();
      const reply next = io.prompted_read("?");
      ASSERT_EQ(shown(next), "line:ok");
      const std::size_t apart = next.text.data() > large
                                    ? static_cast<std::size_t>(next.text.data() - large)
                                    : static_cast<std::size_t>(large - next.text.data());
      EXPECT_GE(apart, page_size()) << "the next answer is still in the large buffer";
    }
    close(in);
    close(out);
  }
}

}  // namespace
