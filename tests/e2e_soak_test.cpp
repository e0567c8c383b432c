// e2e_soak_test.cpp — one process plays a million games from piped input, in flat memory.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "support/child_process.hpp"
#include "support/prompts.hpp"
#include "support/sanitizer_quarantine.hpp"
#include "support/scratch_file.hpp"

namespace {

constexpr std::string_view one_game = "2\n3\n4\nsoak\n";
constexpr std::size_t password_size = 2 + 3 + 4 + 4;

struct soak_run {
  std::uint64_t passwords = 0;
  std::uint64_t misshapen = 0;
  std::string last_output;
  std::string errors;
  child_end end;
};

// Plays `games` games, the menu answered between them and the input ending at the last menu.
// The output is read through a pipe as it comes and only its passwords are kept count of.
soak_run play(std::uint64_t games) {
  // Written straight to the file, so that the test holds no copy of it when it forks: a forked
  // child's peak memory counts what the test held at that moment.
  const scratch_file in_file;
  {
    std::ofstream input(in_file.path, std::ios::binary);
    input << "yes\n\n";
    for (std::uint64_t game = 0; game < games; ++game) {
      input << one_game << (game + 1 < games ? "\n" : "");
    }
  }
  const scratch_file err_file;
  int out[2];
  if (pipe(out) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const int in_fd = open(in_file.path.c_str(), O_RDONLY);
  const int err_fd = open(err_file.path.c_str(), O_WRONLY);
  child_options options;
  options.hang_guard_seconds = 1800;
  const pid_t child = start_program({in_fd, out[1], err_fd}, options);
  close(in_fd);
  close(err_fd);
  close(out[1]);

  constexpr std::string_view open_mark = ">>>>>> ";
  constexpr std::string_view close_mark = " <<<<<<";
  soak_run run;
  std::string pending;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(got));
    std::size_t done = 0;
    for (;;) {
      const std::size_t start = pending.find(open_mark, done);
      const std::size_t end =
          start == std::string::npos ? start : pending.find(close_mark, start + open_mark.size());
      if (end == std::string::npos) {
        done = start == std::string::npos
                   ? pending.size() - std::min<std::size_t>(pending.size(), open_mark.size())
                   : start;
        break;
      }
      const std::string_view password = std::string_view(pending).substr(
          start + open_mark.size(), end - start - open_mark.size());
      ++run.passwords;
      if (password.size() != password_size || password.find("soak") == std::string_view::npos) {
        ++run.misshapen;
      }
      done = end + close_mark.size();
    }
    run.last_output = pending.substr(pending.size() - std::min<std::size_t>(pending.size(), 4096));
    pending.erase(0, done);
  }
  close(out[0]);
  run.end = wait_program(child);
  run.errors = err_file.read();
  return run;
}

// The memory a million games need is what a thousand need, give or take a generous 16 MiB (the
// sanitizers' bookkeeping of freed memory included): nothing grows with the number of games.
// The thousand games come first, from the same state of the test, so that what a forked child
// counts of the test's own memory is the same in both runs.
TEST(soak, a_million_games_in_one_process_in_flat_memory) {
  const small_sanitizer_quarantine quarantine;
  const soak_run short_run = play(1000);
  const soak_run long_run = play(1000000);
  for (const soak_run* run : {&short_run, &long_run}) {
    EXPECT_EQ(run->end.status, 0);
    EXPECT_EQ(run->errors, "");
    EXPECT_EQ(run->misshapen, 0u);
    EXPECT_NE(run->last_output.find(prompt_phrase::menu), std::string::npos)
        << "the output ends with the menu: " << run->last_output;
  }
  EXPECT_EQ(short_run.passwords, 1000u);
  EXPECT_EQ(long_run.passwords, 1000000u);
  EXPECT_LT(long_run.end.peak_rss_bytes, short_run.end.peak_rss_bytes + (16u << 20))
      << "peak memory " << short_run.end.peak_rss_bytes << " bytes for a thousand games, "
      << long_run.end.peak_rss_bytes << " for a million";
}

}  // namespace
