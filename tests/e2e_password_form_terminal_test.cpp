// e2e_password_form_terminal_test.cpp — the password form's word typed on a (pseudo-)terminal:
// asked for on that terminal, not echoed, and the terminal's settings back on every way out.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "support/live_program.hpp"
#include "support/program_system.hpp"

namespace {

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++found;
  }
  return found;
}

// Whether `holds` comes true within ten seconds, asked every few milliseconds.
template <class Condition>
bool eventually(Condition holds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// "Word: " shows, the terminal stops echoing, the typed line is the word (it shows only in the
// password, without its blank), and once the program has ended the terminal echoes again.
TEST(password_form_terminal, the_word_is_typed_without_echo) {
  SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL();
  child_options options;
  options.arguments = {"-w", "--letters", "3"};
  live_program program(live_program::wiring::terminal, options);
  ASSERT_TRUE(program.wait_for("Word: ")) << program.output();
  EXPECT_FALSE(program.echoes());
  program.type("se cret\r");
  const std::optional<child_end> end = program.wait_end();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_TRUE(program.echoes());
  EXPECT_EQ(program.output().rfind("Word: \n", 0), 0u) << program.output();
  EXPECT_EQ(occurrences(program.output(), "se cret"), 0u) << program.output();
  EXPECT_EQ(occurrences(program.output(), "secret"), 1u) << program.output();
  EXPECT_EQ(program.output().size(), std::string_view("Word: \n").size() + 3 + 6 + 1);
}

// With standard error elsewhere (`2>log`), "Word: " and the line feed after the hidden line are
// still written to the terminal the word is typed on, and nothing to standard error: through
// standard input itself when it is open for writing, as a shell opens its terminal, or through
// the terminal opened by its name when standard input is open for reading only.
TEST(password_form_terminal, the_word_is_asked_for_on_the_terminal_it_is_typed_on) {
  SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL();
  const struct {
    live_program::wiring how;
    const char* why;
  } cases[] = {
      {live_program::wiring::terminal_errors_apart, "standard input open for writing too"},
      {live_program::wiring::read_only_terminal_errors_apart, "standard input read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    child_options options;
    options.arguments = {"-w", "--letters", "3"};
    live_program program(c.how, options);
    ASSERT_TRUE(program.wait_for("Word: ")) << program.output() << program.errors();
    EXPECT_FALSE(program.echoes());
    program.type("se cret\r");
    const std::optional<child_end> end = program.wait_end();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(program.output().rfind("Word: \n", 0), 0u) << program.output();
    EXPECT_EQ(occurrences(program.output(), "secret"), 1u) << program.output();
    EXPECT_EQ(program.output().size(), std::string_view("Word: \n").size() + 3 + 6 + 1);
    EXPECT_EQ(program.errors(), "");
  }
}

// Ctrl-Z while the word is being typed, the program a shell's job: the terminal echoes while it
// is stopped, does not once it is continued, when "Word: " is shown again, and so at a second
// Ctrl-Z after that; the word typed then is taken as typed. On a terminal whose session it leads,
// its process group orphaned, the system drops the stop: it goes on waiting for the word with the
// typing hidden, its prompt shown once.
TEST(password_form_terminal, ctrl_z_at_the_word_puts_the_settings_back_until_continued) {
  SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL();
  const struct {
    live_program::wiring how;
    int stops;
    const char* why;
  } cases[] = {
      {live_program::wiring::terminal, 0, "an orphaned process group: not stopped"},
      {live_program::wiring::job, 2, "a job: stopped and continued, twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.stops > 0 && !std::ifstream("/proc/self/stat")) {
      GTEST_SKIP() << "no /proc/PID/stat here to show a stop";
    }
    child_options options;
    options.arguments = {"-w", "--letters", "3"};
    live_program program(c.how, options);
    ASSERT_TRUE(program.wait_for("Word: ")) << program.output();
    for (int stop = 1; stop <= c.stops; ++stop) {
      SCOPED_TRACE("stop " + std::to_string(stop));
      program.type("\x1a");
      ASSERT_TRUE(eventually([&] { return program.stopped(); })) << "not stopped";
      EXPECT_TRUE(program.echoes());
      kill(program.pid(), SIGCONT);
      EXPECT_TRUE(eventually([&] { return !program.echoes(); })) << "still echoing";
      ASSERT_TRUE(program.wait_for("Word: ")) << "the prompt not shown again: " << program.output();
    }
    if (c.stops == 0) {
      program.type("\x1a");
      // Time for the handler to have run; the check after it holds whenever it ran.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      EXPECT_FALSE(program.stopped());
      EXPECT_FALSE(program.echoes());
    }
    program.type("se cret\r");
    const std::optional<child_end> end = program.wait_end();
    ASSERT_TRUE(end) << "still running";
    EXPECT_EQ(end->status, 0);
    EXPECT_TRUE(program.echoes());
    EXPECT_EQ(occurrences(program.output(), "se cret"), 0u) << program.output();
    EXPECT_EQ(occurrences(program.output(), "secret"), 1u) << program.output();
    EXPECT_EQ(occurrences(program.output(), "Word: "), 1u + c.stops) << program.output();
  }
}

// A hang-up that the program was started to ignore (as under nohup) stays ignored while the word
// is typed: SIGHUP sent then changes nothing, and the word typed after it is taken; the terminal
// closed then ends the input, and the word is missing (status 1), instead of the signal ending the
// program.
TEST(password_form_terminal, a_hang_up_ignored_from_the_start_stays_ignored_at_the_word) {
  SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL();
  const struct {
    bool closed;
    int status;
    const char* why;
  } cases[] = {
      {false, 0, "SIGHUP sent, then the word typed"},
      {true, 1, "the terminal closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    child_options options;
    options.arguments = {"-w", "--letters", "3"};
    options.ignore_sighup = true;
    live_program program(live_program::wiring::terminal, options);
    ASSERT_TRUE(program.wait_for("Word: ")) << program.output();
    if (c.closed) {
      program.close_output();
    } else {
      kill(program.pid(), SIGHUP);
      program.type("se cret\r");
    }
    const std::optional<child_end> end = program.wait_end();
    ASSERT_TRUE(end) << "still running";
    EXPECT_EQ(end->status, c.status);
    if (!c.closed) {
      EXPECT_EQ(occurrences(program.output(), "secret"), 1u) << program.output();
    }
  }
}

// Every way out while the word is being typed leaves the terminal echoing: the signals that end
// the program (Ctrl-C, Ctrl-\, a kill, a hang-up) end it as they would have, the settings put
// back first, and an input that ends or a word that is not taken end it with status 1.
TEST(password_form_terminal, every_way_out_at_the_word_puts_the_settings_back) {
  SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL();
  const struct {
    std::string_view keys;
    int signal_sent;
    int status;
    const char* why;
  } cases[] = {
      {"\x03", 0, 128 + SIGINT, "Ctrl-C"},
      {"\x1c", 0, 128 + SIGQUIT, "Ctrl-\\"},
      {"", SIGTERM, 128 + SIGTERM, "a kill"},
      {"", SIGHUP, 128 + SIGHUP, "a hang-up"},
      {"\x04", 0, 1, "Ctrl-D: the input ends before the word"},
      {"caf\xe9\r", 0, 1, "a word that is not UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    child_options options;
    options.arguments = {"--word"};
    live_program program(live_program::wiring::terminal, options);
    ASSERT_TRUE(program.wait_for("Word: ")) << program.output();
    EXPECT_FALSE(program.echoes());
    program.type(c.keys);
    if (c.signal_sent != 0) {
      kill(program.pid(), c.signal_sent);
    }
    const std::optional<child_end> end = program.wait_end();
    ASSERT_TRUE(end) << "still running";
    EXPECT_EQ(end->status, c.status);
    EXPECT_TRUE(program.echoes());
  }
}

// Before the word is read, the program has refused core dumps (and made itself non-dumpable):
// started with the largest core limit this test may give, it waits for the word with 0.
TEST(password_form_terminal, dumps_are_refused_before_the_word_is_read) {
  SKIP_UNLESS_THE_PROGRAM_TALKS_TO_THE_TERMINAL();
  if (!std::ifstream("/proc/self/limits")) {
    GTEST_SKIP() << "no /proc/PID/limits here";
  }
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);
  if (core.rlim_max == 0) {
    GTEST_SKIP() << "core dumps are not allowed here at all";
  }
  const rlimit before = core;
  core.rlim_cur = core.rlim_max;
  setrlimit(RLIMIT_CORE, &core);
  child_options options;
  options.arguments = {"-w"};
  live_program program(live_program::wiring::terminal, options);
  setrlimit(RLIMIT_CORE, &before);
  ASSERT_TRUE(program.wait_for("Word: ")) << program.output();
  std::ifstream limits("/proc/" + std::to_string(program.pid()) + "/limits");
  std::string soft;
  std::string hard;
  for (std::string line; std::getline(limits, line);) {
    if (line.rfind("Max core file size", 0) == 0) {
      std::istringstream(line.substr(std::string_view("Max core file size").size())) >> soft >>
          hard;
    }
  }
  EXPECT_EQ(soft + " " + hard, "0 0");
  program.type("\x04");
  EXPECT_TRUE(program.wait_end());
}

}  // namespace
