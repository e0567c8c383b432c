// e2e_terminal_test.cpp — the program on a real (pseudo-)terminal: prompts that show before
// each answer, Ctrl-C, and closing the terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "support/live_program.hpp"
#include "support/passwords.hpp"
#include "support/program_system.hpp"
#include "support/prompts.hpp"

namespace {

struct step {
  std::string_view prompt;
  std::string_view keys;
};

// The answers of one game in order, each typed only once its question is on the screen.
constexpr step one_game[] = {
    {prompt_phrase::consent, "yes\r"}, {prompt_phrase::start, "\r"},
    {prompt_phrase::letters, "1\r"},   {prompt_phrase::symbols, "1\r"},
    {prompt_phrase::numbers, "1\r"},   {prompt_phrase::word, "no\r"},
    {prompt_phrase::menu, "\r"},
};
constexpr std::size_t prompt_count = std::size(one_game);

// Answers the questions before `one_game[stop]` and waits until that one is on the screen.
void reach(live_program& program, std::size_t stop) {
  for (std::size_t i = 0; i < stop; ++i) {
    ASSERT_TRUE(program.wait_for(one_game[i].prompt)) << one_game[i].prompt << " never showed";
    program.type(one_game[i].keys);
  }
  ASSERT_TRUE(program.wait_for(one_game[stop].prompt)) << one_game[stop].prompt << " never showed";
}

// A whole game, typed as a person would, with a refused count and a word holding an escape
// sequence: every prompt shows before its answer is typed, and nothing the program writes puts
// an escape character on the terminal (the echo shows the typed one as ^[).
TEST(terminal, plays_games_answering_each_prompt_once_it_shows) {
  SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL();
  live_program program(live_program::wiring::terminal);
  const step steps[] = {
      {prompt_phrase::consent, "no\r"},
      {prompt_phrase::consent, "YeS\r"},
      {prompt_phrase::start, "\r"},
      {prompt_phrase::letters, "many\r"},
      {"Please enter a whole number", ""},
      {prompt_phrase::letters, "3\r"},
      {prompt_phrase::symbols, "2\r"},
      {prompt_phrase::numbers, "4\r"},
      {prompt_phrase::word, "tea\x1b[2Jtime\r"},
  };
  for (const step& s : steps) {
    ASSERT_TRUE(program.wait_for(s.prompt)) << s.prompt << " never showed; the screen:\n"
                                            << program.output();
    program.type(s.keys);
  }
  ASSERT_TRUE(program.wait_for(" <<<<<<"));
  ASSERT_TRUE(program.wait_for(prompt_phrase::menu));
  const std::string_view password = passwords_in(program.output()).back();
  EXPECT_EQ(password.size(), 3 + 2 + 4 + std::string_view("tea\\x1b2Jtime").size()) << password;
  EXPECT_NE(password.find("tea\\x1b2Jtime"), std::string_view::npos) << password;

  program.type("\r");
  ASSERT_TRUE(program.wait_for(prompt_phrase::letters)) << "the next game starts";
  EXPECT_EQ(program.output().find('\x1b'), std::string::npos);
  program.close_output();
  EXPECT_TRUE(program.wait_end());
}

TEST(terminal, ctrl_c_ends_the_program_at_every_prompt) {
  SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL();
  for (std::size_t stop = 0; stop < prompt_count; ++stop) {
    SCOPED_TRACE(one_game[stop].prompt);
    live_program program(live_program::wiring::terminal);
    reach(program, stop);
    program.type("\x03");
    const std::optional<child_end> end = program.wait_end();
    ASSERT_TRUE(end) << "still running after Ctrl-C";
    EXPECT_EQ(end->status, 128 + SIGINT);
  }
}

// Ctrl-D on an empty line is the end of input: the program ends with status 0. Typed after
// some text, the first Ctrl-D only hands that text over, and the second ends the input with it
// as the last line, which is taken like any other.
TEST(terminal, ctrl_d_ends_the_input_at_every_prompt) {
  SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL();
  for (std::size_t stop = 0; stop < prompt_count; ++stop) {
    SCOPED_TRACE(one_game[stop].prompt);
    live_program program(live_program::wiring::terminal);
    reach(program, stop);
    program.type("\x04");
    const std::optional<child_end> end = program.wait_end();
    ASSERT_TRUE(end) << "still running after Ctrl-D";
    EXPECT_EQ(end->status, 0);
  }
  live_program program(live_program::wiring::terminal);
  reach(program, 0);
  program.type("yes\x04");
  program.type("\x04");
  EXPECT_TRUE(program.wait_for(prompt_phrase::start)) << "the last line, yes, is taken";
  const std::optional<child_end> end = program.wait_end();
  ASSERT_TRUE(end) << "still running after Ctrl-D";
  EXPECT_EQ(end->status, 0);
}

// Closing the terminal hangs it up: SIGHUP ends the program, and a program that ignores SIGHUP
// (as under nohup) reads the end of its input and ends with status 0. When the other side of
// a pseudo-terminal closes, the kernel wakes its reader before it sends SIGHUP, so on a busy
// machine even a program that keeps the default may see its input end and end with status 0
// before the signal comes: an end as sound as the signal's.
TEST(terminal, closing_the_terminal_at_every_prompt_ends_the_program) {
  SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL();
  for (const bool ignore_sighup : {false, true}) {
    for (std::size_t stop = 0; stop < prompt_count; ++stop) {
      SCOPED_TRACE(std::string(one_game[stop].prompt) +
                   (ignore_sighup ? ", SIGHUP ignored" : ", SIGHUP by default"));
      child_options options;
      options.ignore_sighup = ignore_sighup;
      live_program program(live_program::wiring::terminal, options);
      reach(program, stop);
      program.close_output();
      const std::optional<child_end> end = program.wait_end();
      ASSERT_TRUE(end) << "still running after the hang-up";
      if (ignore_sighup || end->status != 0) {
        EXPECT_EQ(end->status, ignore_sighup ? 0 : 128 + SIGHUP);
      }
    }
  }
}

// A terminal closed while a long password is being written: writes to it fail from then on,
// and the program must end instead of writing on or looping.
TEST(terminal, closing_the_terminal_while_a_password_is_written_ends_the_program) {
  SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL();
  for (const bool ignore_sighup : {false, true}) {
    SCOPED_TRACE(ignore_sighup ? "SIGHUP ignored" : "SIGHUP by default");
    child_options options;
    options.ignore_sighup = ignore_sighup;
    live_program program(live_program::wiring::terminal, options);
    const step steps[] = {
        {prompt_phrase::consent, "yes\r"},
        {prompt_phrase::start, "\r"},
        {prompt_phrase::letters, "1000000\r"},
        {prompt_phrase::symbols, "1000000\r"},
        {prompt_phrase::numbers, "1000000\r"},
        {prompt_phrase::word, "no\r"},
        {">>>>>> ", ""},
    };
    for (const step& s : steps) {
      ASSERT_TRUE(program.wait_for(s.prompt)) << s.prompt << " never showed";
      program.type(s.keys);
    }
    program.close_output();
    const std::optional<child_end> end = program.wait_end();
    ASSERT_TRUE(end) << "still running after the hang-up";
    EXPECT_EQ(end->status, ignore_sighup ? 1 : 128 + SIGHUP);
  }
}

}  // namespace
