// e2e_stack_test.cpp — while a large game draws, composes and shuffles, its stack holds no draw
// and no piece of the element list, stopped at each system call and at moments between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/live_program.hpp"
#include "support/out_of_reach.hpp"
#include "support/process_memory.hpp"
#include "support/process_status.hpp"
#include "support/prompts.hpp"

#if defined(__linux__)
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

#if defined(__linux__)
// The number of the system call that process `pid` sits in, -1 when it runs its own code.
long system_call_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  file >> number;
  return number;
}

// How many bytes process `pid` has written (wchar in /proc/PID/io).
std::uint64_t bytes_written(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string field; io >> field;) {
    std::uint64_t value = 0;
    io >> value;
    if (field == "wchar:") {
      return value;
    }
  }
  return 0;
}

// What /proc/PID/`name` holds: the environment and arguments, at the top of the stack.
std::string proc_file(pid_t pid, const char* name) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The stack of process `pid`, read through /proc/PID/mem.
std::optional<mapping> stack_of(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("[stack]") == std::string::npos) {
      continue;
    }
    const unsigned long start = std::stoul(line, nullptr, 16);
    const unsigned long end = std::stoul(line.substr(line.find('-') + 1), nullptr, 16);
    std::ifstream memory("/proc/" + std::to_string(pid) + "/mem", std::ios::binary);
    std::string bytes(end - start, '\0');
    memory.seekg(static_cast<std::streamoff>(start));
    if (!memory.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      return std::nullopt;
    }
    return mapping{line, std::move(bytes)};
  }
  return std::nullopt;
}

// Runs of sixteen characters of one pool alone, at least four of them different, no eight of them
// in a row found in `known`: pieces of the element list as it was drawn, before the shuffle.
// Sixteen draws from a pool of nine or more almost never take three characters or fewer, while
// text the program reads (the hexadecimal of /proc, "xffffffffffffffff") often does; and a run
// with eight characters of a known text is what is left of that text where a later value took a
// byte of it ("SpeculationIndirectBranch" of /proc/PID/status, which the program reads at
// start-up, ends "ationIndirectBrW" there), while eight drawn characters stand in the known
// texts by chance far less than once in a thousand runs. (Only a run of one pool is looked up in
// `known`.)
std::vector<std::string> pool_runs(const mapping& stack, const std::vector<std::string>& known) {
  constexpr std::size_t width = 16;
  const std::string_view pools[] = {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                    "0123456789", "!#$%&()*+"};
  const std::string_view bytes = stack.bytes;
  std::vector<std::string> found;
  for (const std::string_view pool : pools) {
    std::size_t run = 0;
    for (std::size_t at = 0; at < bytes.size() && found.size() < 5; ++at) {
      run = pool.find(bytes[at]) != std::string_view::npos ? run + 1 : 0;
      if (run < width) {
        continue;
      }
      const std::string_view piece = bytes.substr(at + 1 - width, width);
      std::string different(piece);
      std::sort(different.begin(), different.end());
      if (std::unique(different.begin(), different.end()) - different.begin() < 4) {
        continue;
      }
      constexpr std::size_t known_piece = 8;
      bool is_known = false;
      for (std::size_t from = 0; from + known_piece <= width && !is_known; ++from) {
        const std::string_view part = piece.substr(from, known_piece);
        is_known = std::any_of(known.begin(), known.end(), [part](const std::string& k) {
          return k.find(part) != std::string::npos;
        });
      }
      if (!is_known) {
        found.push_back("drawn characters \"" + std::string(piece) + "\" at offset " +
                        std::to_string(at + 1 - width) + " of the " + stack.line);
      }
    }
  }
  return found;
}

// Runs of eight or more aligned 32-bit words each from 1 to `largest`: shuffle positions, as a
// batch of them drawn ahead would leave. Other data on a stack seldom looks so: pointers, sizes
// over a byte and return addresses have halves outside that range, and counters stand alone.
std::vector<std::string> position_runs(const mapping& stack, std::uint32_t largest) {
  std::vector<std::string> found;
  std::size_t run = 0;
  for (std::size_t at = 0; at + 4 <= stack.bytes.size() && found.size() < 5; at += 4) {
    std::uint32_t word = 0;
    std::memcpy(&word, stack.bytes.data() + at, 4);
    run = word >= 1 && word <= largest ? run + 1 : 0;
    if (run == 8) {
      found.push_back("eight positions below " + std::to_string(largest) + " ending at offset " +
                      std::to_string(at) + " of the " + stack.line);
    }
  }
  return found;
}

// What the stack of process `pid`, stopped, holds of a game: runs of drawn characters and of
// shuffle positions, each a finding.
std::vector<std::string> draws_on_the_stack(pid_t pid, std::uint32_t elements,
                                            const std::vector<std::string>& known) {
  const std::optional<mapping> stack = stack_of(pid);
  if (!stack) {
    return {"the stack could not be read"};
  }
  std::vector<std::string> found = pool_runs(*stack, known);
  for (std::string& f : position_runs(*stack, elements)) {
    found.push_back(std::move(f));
  }
  return found;
}

// Lets the program, seized and stopped, run from its answer to the word's question until it
// writes its password, stopped at the entry of every system call it makes meanwhile (ptrace):
// each refill of the random block (getrandom) and each mapping of a large list, while it draws,
// composes and shuffles. At each stop its stack is searched. Adds to `stops` the stops made
// before the password is written, and to `refills` those in getrandom.
void stop_at_each_system_call(live_program& program, std::uint32_t elements,
                              const std::vector<std::string>& known,
                              std::vector<std::string>& found, int& stops, int& refills) {
  const pid_t pid = program.pid();
  int status = 0;
  ASSERT_EQ(ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_TRACESYSGOOD), 0) << std::strerror(errno);
  ASSERT_EQ(ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr), 0) << std::strerror(errno);
  ASSERT_EQ(waitpid(pid, &status, __WALL), pid);
  program.type("no\n");
  int signal_to_pass = 0;
  for (;;) {
    ASSERT_EQ(ptrace(PTRACE_SYSCALL, pid, nullptr, signal_to_pass), 0) << std::strerror(errno);
    signal_to_pass = 0;
    ASSERT_EQ(waitpid(pid, &status, __WALL), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the program ended: " << status;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // A signal on its way to the program, which it gets; or the stop of the seizure.
      signal_to_pass = status >> 16 == 0 ? WSTOPSIG(status) : 0;
      continue;
    }
    __ptrace_syscall_info call{};
    ASSERT_GT(ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call), 0) << std::strerror(errno);
    if (call.op != PTRACE_SYSCALL_INFO_ENTRY) {
      continue;
    }
    if (call.entry.nr == SYS_write && call.entry.args[0] == STDOUT_FILENO) {
      break;
    }
    ++stops;
    refills += call.entry.nr == SYS_getrandom ? 1 : 0;
    for (std::string& f : draws_on_the_stack(pid, elements, known)) {
      found.push_back(std::move(f));
    }
  }
  ASSERT_EQ(ptrace(PTRACE_DETACH, pid, nullptr, nullptr), 0) << std::strerror(errno);
}

// Lets the program run from its answer to the word's question until it writes its password,
// stopped every fifth of a millisecond (SIGSTOP), wherever it is: between its system calls too.
// At each stop its stack is searched.
void stop_at_moments(live_program& program, std::uint32_t elements,
                     const std::vector<std::string>& known, std::vector<std::string>& found) {
  const pid_t pid = program.pid();
  const std::uint64_t written_before = bytes_written(pid);
  program.type("no\n");
  for (int tries = 0; tries < 5000 && found.empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    // The game is over once the password waits for the test to read it, or has been written.
    if (system_call_of(pid) == SYS_write || bytes_written(pid) >= written_before + elements) {
      break;
    }
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    for (std::string& f : draws_on_the_stack(pid, elements, known)) {
      found.push_back(std::move(f));
    }
    ASSERT_EQ(kill(pid, SIGCONT), 0);
  }
}
#endif

// While a large game draws, composes and shuffles, its stack, which is neither locked nor left out
// of core dumps, holds no run of sixteen drawn characters of one pool (the element list before
// the shuffle) and no run of shuffle positions. Each game is played twice: stopped at the entry of
// every system call it makes from its last answer until it writes its password, each refill of
// the random block among them, so that the stops come at the same places however busy the
// machine; then stopped every fifth of a millisecond, which adds moments between those calls as
// often as the machine allows. Two games: the largest, and one of 64,000 characters, whose
// draws take a few blocks.
TEST(stack, holds_no_draw_and_no_piece_of_the_list_while_a_large_game_runs) {
  SKIP_UNLESS_IN_REACH(look_at::memory);
#if defined(__linux__)
  const struct {
    const char* counts;
    std::uint32_t elements;
  } games[] = {
      {"1000000\n1000000\n1000000\n", 3000000},
      {"60000\n2000\n2000\n", 64000},
  };
  for (const auto& game : games) {
    SCOPED_TRACE(game.counts);
    live_program program(live_program::wiring::pipes);
    program.type("yes\n\n");
    int stops = 0;
    int refills = 0;
    for (const bool at_system_calls : {true, false}) {
      SCOPED_TRACE(at_system_calls ? "at each system call" : "every fifth of a millisecond");
      std::vector<std::string> found;
      if (!at_system_calls) {
        program.type("\n");
      }
      program.type(game.counts);
      ASSERT_TRUE(program.wait_for(prompt_phrase::word)) << program.output();
      ASSERT_TRUE(wait_until_in_call(program.pid(), system_call::read));
      // What the stack may hold of letters, digits and symbols alone: the questions, the
      // environment and the arguments, and the names in /proc/PID/status, which the program
      // reads at start-up.
      const std::vector<std::string> known = {program.output(), proc_file(program.pid(), "environ"),
                                              proc_file(program.pid(), "cmdline"),
                                              proc_file(program.pid(), "status")};
      if (at_system_calls) {
        stop_at_each_system_call(program, game.elements, known, found, stops, refills);
      } else {
        stop_at_moments(program, game.elements, known, found);
      }
      ASSERT_TRUE(program.wait_for(prompt_phrase::menu)) << program.errors();
      EXPECT_TRUE(found.empty()) << found.front();
    }
    EXPECT_GT(refills, 0) << "not stopped while the game drew: " << stops << " stops";
    program.close_input();
    ASSERT_TRUE(program.wait_end());
  }
#endif
}

}  // namespace
