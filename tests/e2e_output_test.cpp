// e2e_output_test.cpp — a failed output ends the program at once, its input open and silent.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "support/child_process.hpp"
#include "support/prompts.hpp"

namespace {

// Reads from `fd` until `phrase` has appeared; false when it has not within `seconds` or the
// output ended first.
bool read_until(int fd, std::string_view phrase, int seconds) {
  std::string seen;
  while (seen.find(phrase) == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, seconds * 1000) <= 0) {
      return false;
    }
    char chunk[4096];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) {
      return false;
    }
    seen.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

enum class failing_output { full_device, pipe_without_reader, pipe_closed_at_consent };

// The program makes each prompt visible itself before it waits for the answer, so it learns
// there that the output has failed, and ends. Were the prompt made visible only as a side
// effect of reading the input, or a failed write noticed only once an answer has come, the
// program would wait for a line that never comes: here the test holds the input pipe open and
// writes nothing to it but, in one case, the answer that leads to the failing write.
TEST(output, a_failed_write_ends_the_program_with_status_1_while_its_input_stays_silent) {
  const struct {
    failing_output how;
    const char* why;
  } cases[] = {
      {failing_output::full_device, "standard output is /dev/full, at the consent question"},
      {failing_output::pipe_without_reader,
       "a pipe whose reader has gone, SIGPIPE ignored, at the consent question"},
      {failing_output::pipe_closed_at_consent,
       "a pipe whose reader goes away at the consent question, SIGPIPE ignored: after yes, at "
       "the start prompt"},
  };
  // Writing the answer to a program that has already ended fails instead of ending the test.
  std::signal(SIGPIPE, SIG_IGN);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.how == failing_output::full_device && access("/dev/full", W_OK) != 0) {
      continue;
    }
    int input[2];
    int output[2] = {-1, -1};
    ASSERT_EQ(pipe(input), 0);
    child_streams streams;
    streams.in = input[0];
    if (c.how == failing_output::full_device) {
      streams.out = open("/dev/full", O_WRONLY);
    } else {
      ASSERT_EQ(pipe(output), 0);
      streams.out = output[1];
      if (c.how == failing_output::pipe_without_reader) {
        close(output[0]);
        output[0] = -1;
      }
    }
    streams.err = open("/dev/null", O_WRONLY);
    child_options options;
    options.ignore_sigpipe = true;
    const pid_t child = start_program(streams, options);
    for (const int fd : {streams.in, streams.out, streams.err}) {
      close(fd);
    }

    bool answered = true;
    if (c.how == failing_output::pipe_closed_at_consent) {
      answered = read_until(output[0], prompt_phrase::consent, 10);
      close(output[0]);
      answered = answered && write(input[1], "yes\n", 4) == 4;
    }
    std::optional<child_end> end = wait_program_for(child, 10);
    if (!end) {
      kill(child, SIGKILL);
      wait_program(child);
    }
    close(input[1]);
    EXPECT_TRUE(answered) << "the consent question was not shown";
    EXPECT_TRUE(end) << "still waiting for a line after its output failed";
    if (end) {
      EXPECT_EQ(end->status, 1);
    }
  }
}

}  // namespace
