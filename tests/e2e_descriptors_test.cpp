// e2e_descriptors_test.cpp — the program on descriptors as other programs can leave them:
// non-blocking input and output, and an answer that never ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "support/child_process.hpp"
#include "support/live_program.hpp"
#include "support/lock_warning.hpp"
#include "support/passwords.hpp"
#include "support/program_system.hpp"
#include "support/prompts.hpp"
#include "support/sanitizer_quarantine.hpp"

namespace {

using wiring = live_program::wiring;

const char* name_of(wiring how) {
  return how == wiring::pipes ? "pipes" : "terminal";
}

// Standard input left non-blocking (on a terminal, that is also standard output: it is one open
// terminal) reads like a blocking one: the program waits at the consent question until an
// answer comes, and plays the game.
TEST(descriptors, a_non_blocking_standard_input_waits_for_the_answers) {
  for (const wiring how : {wiring::pipes, wiring::terminal}) {
    SCOPED_TRACE(name_of(how));
    if (how == wiring::terminal && program_is_for_windows) {
      // Wine's console, not the terminal, is what a Windows program reads (program_system.hpp).
      continue;
    }
    child_options options;
    options.nonblocking_input = true;
    live_program program(how, options);
    const std::string enter = how == wiring::terminal ? "\r" : "\n";
    ASSERT_TRUE(program.wait_for(prompt_phrase::consent));
    EXPECT_FALSE(program.wait_end(0.3)) << "ended with no answer given";
    const std::pair<std::string_view, std::string> steps[] = {
        {prompt_phrase::consent, "yes"}, {prompt_phrase::start, ""},
        {prompt_phrase::letters, "4"},   {prompt_phrase::symbols, "3"},
        {prompt_phrase::numbers, "2"},   {prompt_phrase::word, "no"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      if (i > 0) {
        ASSERT_TRUE(program.wait_for(steps[i].first)) << program.output();
      }
      program.type(steps[i].second + enter);
    }
    ASSERT_TRUE(program.wait_for(prompt_phrase::menu)) << program.output();
    ASSERT_EQ(passwords_in(program.output()).size(), 1u);
    EXPECT_EQ(passwords_in(program.output())[0].size(), 9u);
    if (how == wiring::terminal) {
      program.type("\x04");
    } else {
      program.close_input();
    }
    const std::optional<child_end> end = program.wait_end();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
  }
}

// The largest password into a non-blocking pipe that is read only after a while: the pipe is
// soon full, and the program waits until it can write on, so the password arrives whole.
TEST(descriptors, a_large_password_into_a_non_blocking_pipe_arrives_whole) {
  child_options options;
  options.nonblocking_output = true;
  live_program program(wiring::pipes, options);
  program.type("yes\n\n1000000\n1000000\n1000000\nno\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(program.wait_for(prompt_phrase::menu, 60));
  ASSERT_EQ(passwords_in(program.output()).size(), 1u);
  EXPECT_EQ(passwords_in(program.output())[0].size(), 3000000u);
  program.close_input();
  const std::optional<child_end> end = program.wait_end();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(program.errors(), "");
}

// A line of 1 GiB is read to its end without being kept, and answered as the prompt answers
// any answer it does not take: the consent question asks again, a count question gives its
// hint and asks again. The program's peak memory stays under 64 MiB beyond the longest answer
// it takes (16 MiB), where keeping the line would need 1 GiB.
TEST(descriptors, a_line_of_a_gibibyte_is_dropped_within_bounded_memory) {
  const small_sanitizer_quarantine quarantine;
  const struct {
    const char* why;
    std::string before;
    std::string_view asked_again;
    std::string after;
    std::string errors;
  } cases[] = {
      {"at the consent question", "", prompt_phrase::consent, "yes\n\n0\n0\n0\nw\n", ""},
      {"at the letters question", "yes\n\n", prompt_phrase::letters, "0\n0\n0\nw\n",
       "Please enter a whole number up to 1000000.\n"},
  };
  const std::string mebibyte(1u << 20, 'y');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    child_options options;
    options.hang_guard_seconds = 600;
    live_program program(wiring::pipes, options);
    program.type(c.before);
    ASSERT_TRUE(program.wait_for(c.asked_again));
    for (int i = 0; i < 1024; ++i) {
      program.type(mebibyte);
    }
    program.type("\n");
    EXPECT_TRUE(program.wait_for(c.asked_again, 120)) << "the same question again";
    program.type(c.after);
    EXPECT_TRUE(program.wait_for(prompt_phrase::menu)) << "the game goes on";
    program.close_input();
    const std::optional<child_end> end = program.wait_end(120);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(without_lock_warning(program.errors()), c.errors);
    EXPECT_LT(end->peak_rss_bytes, std::uint64_t{64 + 16} << 20);
    ASSERT_EQ(passwords_in(program.output()).size(), 1u);
    EXPECT_EQ(passwords_in(program.output())[0], "w");
  }
}

}  // namespace
