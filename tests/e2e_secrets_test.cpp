// e2e_secrets_test.cpp — what another process can learn of the passwords from the running
// program: no copy of a password, a word or the random bytes in its memory at the menu, no core
// dump, and no read of its memory by another process of the same user.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.hpp"
#include "support/live_program.hpp"
#include "support/lock_warning.hpp"
#include "support/out_of_reach.hpp"
#include "support/passwords.hpp"
#include "support/process_memory.hpp"
#include "support/process_registers.hpp"
#include "support/process_status.hpp"
#include "support/program_system.hpp"
#include "support/prompts.hpp"
#include "support/scratch_file.hpp"
#include "support/secret_search.hpp"
#include "support/texts.hpp"
#include "support/transcripts.hpp"

namespace {

// A word no text of the program holds: two runs of random letters with a blank between them,
// which the password shows without the blank.
std::string random_word() {
  std::random_device device;
  std::uniform_int_distribution<int> letter(0, 25);
  std::string word;
  for (int i = 0; i < 25; ++i) {
    word += i == 12 ? ' ' : static_cast<char>('a' + letter(device));
  }
  return word;
}

// Two games played, the program waiting in a read at the menu after the second: no run of 12 bytes
// of either password or of either word, and no run of 8 of the random bytes the program took (its
// recording build writes them to a file as it takes them), is anywhere in its memory. Every
// buffer that held one is wiped once it has been used: the random block after the draws, the
// element list and the rendered word when they are freed, the console's buffers once an answer
// has been handed out or the output written. A run of 8 random bytes, or of 12 characters of a
// password, turns up by chance with a probability far below one in a billion.
TEST(secrets, nothing_in_the_programs_memory_at_the_menu_gives_a_password_away) {
  SKIP_UNLESS_IN_REACH(look_at::memory);
  for (const auto how : {live_program::wiring::pipes, live_program::wiring::terminal}) {
    SCOPED_TRACE(how == live_program::wiring::pipes ? "pipes" : "terminal");
    const scratch_file record;
    child_options options;
    options.program = SNORKELBUN_RECORDING_PROGRAM;
    options.arguments = {record.path};
    live_program program(how, options);
    const std::string enter = how == live_program::wiring::terminal ? "\r" : "\n";
    const std::string words[2] = {random_word(), random_word()};

    ASSERT_TRUE(program.wait_for(prompt_phrase::consent));
    program.type("yes" + enter);
    ASSERT_TRUE(program.wait_for(prompt_phrase::start));
    program.type(enter);
    for (const std::string& word : words) {
      for (const std::string_view question :
           {prompt_phrase::letters, prompt_phrase::symbols, prompt_phrase::numbers}) {
        ASSERT_TRUE(program.wait_for(question));
        program.type("20" + enter);
      }
      ASSERT_TRUE(program.wait_for(prompt_phrase::word));
      program.type(word + enter);
      ASSERT_TRUE(program.wait_for(prompt_phrase::menu));
      if (&word == &words[0]) {
        program.type(enter);
      }
    }
    ASSERT_TRUE(wait_until_in_call(program.pid(), system_call::read, STDIN_FILENO))
        << "waits for the menu's answer";
    const std::vector<mapping> memory = read_memory(program.pid());
    const std::vector<std::string_view> passwords = passwords_in(program.output());
    ASSERT_EQ(passwords.size(), 2u) << program.output();
    const std::string random_bytes = record.read();
    EXPECT_GE(random_bytes.size(), 3 * 256u) << "the start-up check and each game take a block";

    secret_runs texts{12, {}};
    for (int game = 0; game < 2; ++game) {
      ASSERT_EQ(passwords[game].size(), 60u + words[game].size() - 1) << passwords[game];
      texts.add(passwords[game], "password " + std::to_string(game + 1));
      texts.add(words[game], "word " + std::to_string(game + 1));
    }
    secret_runs bytes{8, {}};
    bytes.add(random_bytes, "random bytes");

    std::size_t read_bytes = 0;
    bool pool_seen = false;
    for (const mapping& m : memory) {
      read_bytes += m.bytes.size();
      pool_seen =
          pool_seen ||
          m.bytes.find("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos;
    }
    EXPECT_TRUE(pool_seen) << "the scan reads the program's memory: the letters are there, in "
                           << read_bytes << " bytes read";
    for (const std::string& found : findings(memory, texts)) {
      ADD_FAILURE() << found;
    }
    for (const std::string& found : findings(memory, bytes)) {
      ADD_FAILURE() << found;
    }
  }
}

// A password of 100,000 letters is written to a pipe nobody reads: the program blocks in its
// write, with the password in its element list, and while it does so no run of 8 of the random
// bytes it took is anywhere in its memory. The block was wiped before the password was shown,
// not once it has been written. The scan does see the password being written.
TEST(secrets, no_random_bytes_in_the_programs_memory_while_a_large_password_is_written) {
  SKIP_UNLESS_IN_REACH(look_at::memory);
  const scratch_file record;
  child_options options;
  options.program = SNORKELBUN_RECORDING_PROGRAM;
  options.arguments = {record.path};
  live_program program(live_program::wiring::pipes, options);
  ASSERT_TRUE(program.wait_for(prompt_phrase::consent));
  program.type("yes\n");
  ASSERT_TRUE(program.wait_for(prompt_phrase::start));
  program.type("\n");
  for (const auto& [question, answer] :
       {std::pair{prompt_phrase::letters, "100000"}, std::pair{prompt_phrase::symbols, "0"},
        std::pair{prompt_phrase::numbers, "0"}, std::pair{prompt_phrase::word, "no"}}) {
    ASSERT_TRUE(program.wait_for(question));
    program.type(std::string(answer) + "\n");
  }
  ASSERT_TRUE(wait_until_in_call(program.pid(), system_call::write, STDOUT_FILENO))
      << "blocks writing the password";
  const std::vector<mapping> memory = read_memory(program.pid());
  ASSERT_TRUE(program.wait_for(prompt_phrase::menu));
  const std::vector<std::string_view> passwords = passwords_in(program.output());
  ASSERT_EQ(passwords.size(), 1u);
  ASSERT_EQ(passwords[0].size(), 100000u);

  secret_runs password{12, {}};
  password.add(passwords[0], "the password");
  EXPECT_FALSE(findings(memory, password).empty()) << "the scan sees the password being written";
  secret_runs bytes{8, {}};
  bytes.add(record.read(), "random bytes");
  for (const std::string& found : findings(memory, bytes)) {
    ADD_FAILURE() << found;
  }
}

// The recording build's password form with `arguments`, its input a pipe to which `typed` is
// written and its output a pipe of one page that nobody reads: once the program sits in `call` (a
// read of its input or a write of its output), its memory is read and it is killed. Sets `taken`
// to the random bytes it had taken by then.
std::vector<mapping> password_form_memory_in(system_call call,
                                             const std::vector<std::string>& arguments,
                                             const std::string& typed, std::string& taken) {
  const scratch_file record;
  child_options options;
  options.program = SNORKELBUN_RECORDING_PROGRAM;
  options.arguments = {record.path};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  int in[2];
  int out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
#if defined(F_SETPIPE_SZ)
  // A pipe of one page (Linux; elsewhere the test does not run, having no process to read).
  EXPECT_EQ(fcntl(out[1], F_SETPIPE_SZ, 4096), 4096);
#endif
  const pid_t pid = start_program({in[0], out[1], -1}, options);
  close(in[0]);
  close(out[1]);
  for (std::size_t at = 0; at < typed.size();) {
    const ssize_t written = write(in[1], typed.data() + at, typed.size() - at);
    if (written <= 0) {
      break;
    }
    at += static_cast<std::size_t>(written);
  }
  const bool reads = call == system_call::read;
  EXPECT_TRUE(wait_until_in_call(pid, call, reads ? STDIN_FILENO : STDOUT_FILENO))
      << (reads ? "waits for its input" : "waits for its reader");
  std::vector<mapping> memory = read_memory(pid);
  taken = record.read();
  kill(pid, SIGKILL);
  wait_program(pid);
  close(in[1]);
  close(out[0]);
  return memory;
}

// The password form's memory holds nothing of the word once it is done with it, and no random
// byte a password has used, wherever it waits. At the word, no random byte has been taken yet,
// so that none waits while the word is typed. While the first of two passwords with a word of
// 70,000 letters waits for its reader, the bytes its draws used are gone from the block: the
// start-up check's block of 256 bytes, then the first 8 of the game's first block (a try of seven
// bytes for the one symbol, from a set of two that rejects no try, and one byte for the word's
// place), the block's other 248 bytes still unread (the scan sees them). While the last write of
// a thousand short passwords waits, neither the word as typed (its runs across its blank) nor any
// random byte is left in memory; the scan sees the passwords being written.
TEST(secrets, the_password_form_leaves_no_used_random_byte_or_word_where_it_waits) {
  SKIP_UNLESS_IN_REACH(look_at::memory);
  std::string taken;
  {
    SCOPED_TRACE("at the word");
    password_form_memory_in(system_call::read, {"-w", "-l8", "-c", "3"}, "", taken);
    EXPECT_EQ(taken.size(), 0u) << "random bytes taken before the word is read";
  }
  {
    SCOPED_TRACE("while the first of two passwords waits for its reader");
    const std::vector<mapping> memory =
        password_form_memory_in(system_call::write, {"-w", "-s1", "--symbol-set=!#", "-c", "2"},
                                std::string(70000, 'w') + "\n", taken);
    ASSERT_EQ(taken.size(), 2 * 256u) << "the start-up check's block and the game's first";
    constexpr std::size_t used = 256 + 8;
    secret_runs unread{8, {}};
    unread.add(std::string_view(taken).substr(used), "unread");
    EXPECT_FALSE(findings(memory, unread).empty()) << "the scan sees the block's unread bytes";
    secret_runs used_bytes{8, {}};
    used_bytes.add(std::string_view(taken).substr(0, used), "random bytes already used");
    for (const std::string& found : findings(memory, used_bytes)) {
      ADD_FAILURE() << found;
    }
  }
  {
    SCOPED_TRACE("while the last write waits for its reader");
    const std::string word = random_word();
    const std::vector<mapping> memory = password_form_memory_in(
        system_call::write, {"-w", "-l8", "-c", "1000"}, word + "\n", taken);
    std::string shown = word;
    shown.erase(shown.find(' '), 1);
    secret_runs rendered{12, {}};
    rendered.add(shown, "the word as shown");
    EXPECT_FALSE(findings(memory, rendered).empty()) << "the scan sees the passwords written";
    secret_runs secrets{12, {}};
    for (std::size_t at = 0; at + secrets.width <= word.size(); ++at) {
      const std::string_view run = std::string_view(word).substr(at, secrets.width);
      if (run.find(' ') != std::string_view::npos) {
        secrets.names.emplace(run, "the word as typed");
      }
    }
    for (const std::string& found : findings(memory, secrets)) {
      ADD_FAILURE() << found;
    }
    secret_runs bytes{8, {}};
    bytes.add(taken, "random bytes");
    for (const std::string& found : findings(memory, bytes)) {
      ADD_FAILURE() << found;
    }
  }
}

// Writes `line` to `report` and ends the process.
[[noreturn]] void report_and_exit(int report, const std::string& line) {
  const std::string text = line + "\n";
  static_cast<void>(write(report, text.data(), text.size()));
  _exit(0);
}

// Runs as a process of the user that owns the program: starts the program and, as a control,
// a dumpable process of the same user (sleep), then tries to open the memory of each and reads
// the program's core-dump limit. Writes what it found to `report` as one line.
[[noreturn]] void look_as_the_owner(const std::string& program_path, int report) {
  const auto say = [report](const std::string& line) { report_and_exit(report, line); };
  if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
    say("skip: cannot become the user nobody");
  }
  // Core dumps as large as this user may ask for, so that a limit of 0 is the program's doing.
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);
  core.rlim_cur = core.rlim_max;
  setrlimit(RLIMIT_CORE, &core);
  if (core.rlim_max == 0) {
    say("skip: this user may not have core dumps at all");
  }

  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) {
    say("skip: no pipes");
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    for (int fd = 3; fd < 4096; ++fd) {
      close(fd);
    }
    execl(program_path.c_str(), program_path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // By the time the consent question is written, the program has made its settings.
  std::string output;
  char buffer[4096];
  while (output.find("(Yes / No)") == std::string::npos) {
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) {
      say("skip: the program does not run as this user");
    }
    output.append(buffer, static_cast<std::size_t>(got));
  }
  const pid_t control = fork();
  if (control == 0) {
    execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string control_proc = "/proc/" + std::to_string(control);
  for (int tries = 0; tries < 500; ++tries) {
    std::ifstream comm(control_proc + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "sleep") {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto opens = [](const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
      close(fd);
    }
    return fd >= 0;
  };
  const std::string program_proc = "/proc/" + std::to_string(child);
  std::string found = std::string("program memory ") +
                      (opens(program_proc + "/mem") ? "opened" : "refused") + ", control memory " +
                      (opens(control_proc + "/mem") ? "opened" : "refused");
  std::ifstream limits(program_proc + "/limits");
  for (std::string line; std::getline(limits, line);) {
    if (line.rfind("Max core file size", 0) == 0) {
      std::istringstream fields(line.substr(std::string_view("Max core file size").size()));
      std::string soft;
      std::string hard;
      fields >> soft >> hard;
      found += ", core limit " + soft + " " + hard;
    }
  }
  kill(child, SIGKILL);
  kill(control, SIGKILL);
  waitpid(child, nullptr, 0);
  waitpid(control, nullptr, 0);
  report_and_exit(report, found);
}

// The program turns core dumps off and makes itself non-dumpable before it reads anything: a
// process of the same user cannot open its memory, while it can open that of a dumpable one
// (the control), and the program's core-dump limit is 0 although it was started with the
// largest the user may have. Run as root, the test plays both as the user nobody, from a copy of
// the program that user can run.
TEST(secrets, core_dumps_and_memory_reads_by_the_same_user_are_refused) {
  SKIP_UNLESS_IN_REACH(look_at::process);
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "snorkelbun-guard-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const fs::path copy = fs::path(folder) / "snorkelbun";
  fs::copy_file(SNORKELBUN_PROGRAM, copy);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);

  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t owner = fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) {
    close(report[0]);
    look_as_the_owner(copy.string(), report[1]);
  }
  close(report[1]);
  std::string found;
  char buffer[512];
  for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) {
    found.append(buffer, static_cast<std::size_t>(got));
  }
  close(report[0]);
  waitpid(owner, nullptr, 0);
  fs::remove_all(folder);

  if (found.rfind("skip: ", 0) == 0) {
    GTEST_SKIP() << found;
  }
  EXPECT_EQ(found, "program memory refused, control memory opened, core limit 0 0\n");
}

// The longest answer the program takes, 16 MiB.
constexpr std::size_t longest_answer = std::size_t{16} << 20;

// The program is stopped in each kind of wait, and no register, general or vector (the whole
// XSAVE area on x86-64: xmm, ymm, zmm and the mask registers, whichever the CPU has), holds 8
// bytes of the password, of the word, or of the element list before the shuffle; the mask
// registers, when there are any, are all zeros. The C library's copies, its scans and the
// vectorised loops leave such pieces in the vector registers, which a debugger (root's, here) or
// a core dump reads from a process blocked in a system call; the console clears them before
// every read, poll and write. The waits: reads and a poll for reading at an answer, after a small
// game and after the largest game with a word; a poll for writing and a blocked write while the
// largest password waits for a reader that does not read.
TEST(secrets, no_register_holds_a_secret_while_the_program_waits_in_a_system_call) {
  SKIP_UNLESS_IN_REACH(look_at::registers);
  const std::string word = random_word();
  const std::string small_game = "yes\n\n30\n20\n20\n";
  const std::string largest_game = "yes\n\n1000000\n1000000\n1000000\n" + word + "\n";
  enum class output_reader { reads, stops, stops_nonblocking };
  const struct {
    const char* why;
    std::string answers;
    // The text written last before the stop; none while the password is written.
    std::string_view stop_at;
    bool nonblocking_input;
    output_reader reader;
    system_call call;
  } stops[] = {
      {"a read at the menu after a small game", small_game + "no\n", prompt_phrase::menu, false,
       output_reader::reads, system_call::read},
      {"a read at the next game's first question", small_game + "no\n\n", prompt_phrase::letters,
       false, output_reader::reads, system_call::read},
      {"a read at the menu after the largest game with a word", largest_game, prompt_phrase::menu,
       false, output_reader::reads, system_call::read},
      {"a poll for reading at the menu after the largest game with a word", largest_game,
       prompt_phrase::menu, true, output_reader::reads, system_call::poll},
      {"a poll for writing while the largest password waits for its reader", largest_game, "",
       false, output_reader::stops_nonblocking, system_call::poll},
      {"a blocked write while the largest password waits for its reader", largest_game, "", false,
       output_reader::stops, system_call::write},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.why);
    child_options options;
    options.nonblocking_input = stop.nonblocking_input;
    options.nonblocking_output = stop.reader == output_reader::stops_nonblocking;
    live_program program(live_program::wiring::pipes, options);
    program.type(stop.answers);
    if (!stop.stop_at.empty()) {
      ASSERT_TRUE(program.wait_for(stop.stop_at)) << program.errors();
    }
    const std::optional<int> fd = stop.call == system_call::read    ? STDIN_FILENO
                                  : stop.call == system_call::write ? STDOUT_FILENO
                                                                    : std::optional<int>();
    ASSERT_TRUE(wait_until_in_call(program.pid(), stop.call, fd)) << "waits";
    const std::vector<mapping> registers = registers_of(program.pid());
    ASSERT_FALSE(registers.empty());
    if (stop.stop_at != prompt_phrase::menu) {
      // The whole password, once the reader has taken it.
      ASSERT_TRUE(program.wait_for(prompt_phrase::menu)) << program.errors();
    }
    const std::vector<std::string_view> passwords = passwords_in(program.output());
    ASSERT_EQ(passwords.size(), 1u);
    for (const std::string& found : findings_of(registers, passwords[0], 8, "password")) {
      ADD_FAILURE() << found;
    }
    for (const std::string& found : findings_of(registers, word, 8, "the word as typed")) {
      ADD_FAILURE() << found;
    }
    for (const std::string& found : drawn_runs(registers, 8, {program.output()})) {
      ADD_FAILURE() << found;
    }
    for (const mapping& set : registers) {
      if (set.line == mask_registers) {
        EXPECT_EQ(set.bytes.find_first_not_of('\0'), std::string::npos) << "mask registers";
      }
    }
  }
}

// During a game the region the console's two buffers and the block of random bytes are carved
// from is locked in RAM, out of swap, whole: 256 KiB, as started and under a limit of exactly
// that; under a limit a page smaller, each of the three is locked alone as it is carved, 148 KiB
// (the console's two of 64 KiB, and the random block of 16 KiB and a page for the few bytes in
// front of it);
// with RLIMIT_MEMLOCK 0 nothing is locked. The largest game and the longest word are played
// whatever the limit. The sizes are those of pages of 4 KiB.
TEST(secrets, the_secret_buffers_are_locked_while_the_limit_allows) {
  SKIP_UNLESS_IN_REACH(look_at::process);
  rlimit allowed{};
  getrlimit(RLIMIT_MEMLOCK, &allowed);
  const struct {
    const char* why;
    std::optional<std::uint64_t> limit;
    long locked_kb;
  } cases[] = {
      {"as started: the region locked", std::nullopt, 256},
      {"RLIMIT_MEMLOCK 256 KiB: the region locked", 256 << 10, 256},
      {"RLIMIT_MEMLOCK 252 KiB: each fixed buffer locked alone", 252 << 10, 148},
      {"RLIMIT_MEMLOCK 0: every lock refused, the games played", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (!c.limit && geteuid() != 0 && allowed.rlim_cur < (256u << 10)) {
      std::cout << "skipped: this user may lock only " << allowed.rlim_cur << " bytes\n";
      continue;
    }
    if (c.limit && geteuid() != 0 && allowed.rlim_max < *c.limit) {
      std::cout << "skipped: this user may lock at most " << allowed.rlim_max << " bytes\n";
      continue;
    }
    child_options options;
    options.memlock_limit = c.limit;
    live_program program(live_program::wiring::pipes, options);
    program.type("yes\n\n1000000\n1000000\n1000000\n");
    // The word's question is written once every buffer of the game is in place, just before
    // the program waits for the answer.
    ASSERT_TRUE(program.wait_for(prompt_phrase::word)) << program.output();
    const std::optional<long> locked = status_kb(program.pid(), "VmLck:");
    ASSERT_TRUE(locked);
    if (SNORKELBUN_PROGRAM_SANITIZED && c.locked_kb > 0) {
      std::cout << "not checked: the sanitizers' runtime makes mlock do nothing\n";
    } else if (sysconf(_SC_PAGESIZE) != 4096) {
      std::cout << "not checked: the sizes are those of pages of 4 KiB, and these are "
                << sysconf(_SC_PAGESIZE) << " bytes\n";
    } else {
      EXPECT_EQ(*locked, c.locked_kb);
    }
    program.type("no\n");
    ASSERT_TRUE(program.wait_for(prompt_phrase::menu)) << program.errors();
    const std::string word(longest_answer, 'w');
    program.type("\n0\n0\n0\n" + word + "\n");
    ASSERT_TRUE(program.wait_for(prompt_phrase::menu)) << program.errors();
    const std::vector<std::string_view> passwords = passwords_in(program.output());
    ASSERT_EQ(passwords.size(), 2u);
    EXPECT_EQ(passwords[0].size(), 3000000u);
    EXPECT_TRUE(passwords[1] == word) << passwords[1].size();
    program.close_input();
    const std::optional<child_end> end = program.wait_end();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
  }
}

// A lock that RLIMIT_MEMLOCK refuses is said once, on standard error, however many buffers are
// refused after it, in either form; standard output is the dialogue's, or the password form's
// password, byte for byte, and with the limit the program was started with (unlimited for root,
// 8 MiB by default for another user, room enough for these games) standard error stays empty. A
// limit of 0 refuses the console's first buffer; one of 256 KiB locks the region of the fixed
// buffers and refuses the input buffer grown to 128 KiB for a word of 1,000,000 letters, then the
// larger ones, the rendered word among them. The password form's password is that word alone;
// its random block is taken only once the word is read, so the region still has room for the
// input buffer of 128 KiB, and the first refused is the one of 256 KiB.
TEST(secrets, a_lock_the_limit_refuses_is_said_once_on_standard_error) {
  if (SNORKELBUN_PROGRAM_SANITIZED) {
    GTEST_SKIP() << "the sanitizers' runtime makes mlock do nothing, so no lock is refused";
  }
  const std::string word(1'000'000, 'w');
  const struct {
    const char* why;
    std::vector<std::string> arguments;
    std::string input;
    std::string output;
  } forms[] = {
      {"the dialogue",
       {},
       texts::past_opening + "0\n0\n0\nfirst\n\n0\n0\n0\n" + word + "\n",
       texts::opening() + texts::game_showing("first") + texts::menu_prompt +
           texts::game_showing(word) + texts::menu_prompt},
      {"the password form", {"--word"}, word + "\n", word + "\n"},
  };
  const struct {
    const char* why;
    std::optional<std::uint64_t> limit;
    // The size of the first buffer refused, or none: in the dialogue, in the password form.
    std::string refused_kib[2];
  } cases[] = {
      {"RLIMIT_MEMLOCK 0", 0, {"64", "64"}},
      {"RLIMIT_MEMLOCK 256 KiB", 256 << 10, {"128", "256"}},
      {"the limit the program was started with", std::nullopt, {"", ""}},
  };
  rlimit allowed{};
  getrlimit(RLIMIT_MEMLOCK, &allowed);
  for (std::size_t f = 0; f < std::size(forms); ++f) {
    const auto& form = forms[f];
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(form.why) + ", " + c.why);
      // Another user may not raise the limit, and with a low one the games here are refused too.
      if (geteuid() != 0 &&
          (c.limit ? *c.limit > allowed.rlim_max : allowed.rlim_cur < (8u << 20))) {
        std::cout << "skipped: this user may lock only " << allowed.rlim_cur << " bytes\n";
        continue;
      }
      child_options options;
      options.arguments = form.arguments;
      options.memlock_limit = c.limit;
      const run_on_files_result run = run_on_files(form.input, options);
      EXPECT_EQ(run.end.status, 0);
      EXPECT_TRUE(run.out == form.output) << "standard output as without the limit";
      EXPECT_EQ(run.err, c.refused_kib[f].empty() ? "" : lock_warning(c.refused_kib[f]));
    }
  }
}

// Reads `fd` to its end.
std::string read_to_end(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// A refused lock is said the moment it is refused, before the password the buffer is to hold is
// written: under RLIMIT_MEMLOCK 300,000 bytes the region (256 KiB) is locked and the largest
// password's element list (3 MB) refused, and a reader that takes 100 bytes of the password and
// closes its pipe, as `| head -c 100` does, ends the program by SIGPIPE while the password is
// being written, in either form: by then the warning is on standard error, once.
TEST(secrets, a_refused_lock_is_said_before_the_password_is_written) {
  if (SNORKELBUN_PROGRAM_SANITIZED) {
    GTEST_SKIP() << "the sanitizers' runtime makes mlock do nothing, so no lock is refused";
  }
  constexpr std::uint64_t limit = 300'000;
  rlimit allowed{};
  getrlimit(RLIMIT_MEMLOCK, &allowed);
  if (geteuid() != 0 && allowed.rlim_max != RLIM_INFINITY && allowed.rlim_max < limit) {
    GTEST_SKIP() << "this user may lock only " << allowed.rlim_max << " bytes";
  }
  const struct {
    const char* why;
    std::vector<std::string> arguments;
    std::string input;
    // What the output shows just before the password.
    std::string_view before_password;
  } forms[] = {
      {"the dialogue", {}, "yes\n\n1000000\n1000000\n1000000\nw\n", ">>>>>> "},
      {"the password form",
       {"-l", "1000000", "-s", "1000000", "-n", "1000000", "--word", "-c", "3"},
       "w\n",
       ""},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.why);
    const scratch_file in_file(form.input);
    int out[2];
    int err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    child_options options;
    options.arguments = form.arguments;
    options.memlock_limit = limit;
    const int in = open(in_file.path.c_str(), O_RDONLY);
    const pid_t pid = start_program({in, out[1], err[1]}, options);
    close(in);
    close(out[1]);
    close(err[1]);
    std::string output;
    std::size_t start = std::string::npos;
    while (start == std::string::npos || output.size() < start + 100) {
      char buffer[4096];
      const ssize_t got = read(out[0], buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      output.append(buffer, static_cast<std::size_t>(got));
      if (start == std::string::npos && output.find(form.before_password) != std::string::npos) {
        start = output.find(form.before_password) + form.before_password.size();
      }
    }
    close(out[0]);
    const child_end end = wait_program(pid);
    const std::string errors = read_to_end(err[0]);
    close(err[0]);
    // Where there is no SIGPIPE (Windows), the reader's going is a failed write, said after it.
    const std::string failed_write =
        program_has_sigpipe ? ""
                            : std::string("snorkelbun: cannot write standard output: ") +
                                  std::strerror(EPIPE) + "\n";
    EXPECT_EQ(end.status, program_has_sigpipe ? 128 + SIGPIPE : 1)
        << "ends while the password is written";
    EXPECT_TRUE(errors.ends_with(failed_write) && lock_warning_kib(std::string_view(errors).substr(
                                                      0, errors.size() - failed_write.size())))
        << "standard error: " << errors;
  }
}

// True when the program starts with no descriptor beyond the standard three to spare: one
// linked to the shared C library does not, its loader needing one to open the library.
bool starts_with_no_descriptor_to_spare() {
  child_options options;
  options.arguments = {"--version"};
  options.open_files_limit = 3;
  const int null = open("/dev/null", O_RDWR);
  const child_end end = wait_program(start_program({null, null, null}, options));
  close(null);
  return end.status == 0;
}

// A tracer that held the program from its start keeps its hold after the program has made itself
// non-dumpable: the program says so once, on standard error before its first question (or, in
// the password form, before its password), and plays on; untraced, it says nothing. A program
// that cannot open /proc/self/status to look (no descriptor is left for it) says that instead,
// and plays on too. Each run twice: standard output and error one file, so that the order shows,
// then apart, so that it shows which stream the warning is on.
TEST(secrets, a_tracer_from_the_start_or_a_check_undone_is_said_before_the_first_question) {
  SKIP_UNLESS_IN_REACH(look_at::process);
  if (SNORKELBUN_PROGRAM_SANITIZED) {
    GTEST_SKIP() << "LeakSanitizer stops the program through ptrace at its end, which a tracer "
                    "already holding it refuses, and the sanitizers' runtime opens files of its "
                    "own at start-up";
  }
  const struct {
    const char* why;
    std::vector<std::string> arguments;
    std::string input;
    std::string output;
  } forms[] = {
      {"the dialogue",
       {},
       texts::past_opening + "0\n0\n0\nw\n",
       texts::opening() + texts::game_showing("w") + texts::menu_prompt},
      {"the password form", {"--word"}, "w\n", "w\n"},
  };
  const struct {
    const char* why;
    bool traced;
    // The most descriptors the program may have open; 0 leaves the limit as it is.
    std::uint64_t open_files;
    std::string warning;
  } cases[] = {
      {"traced", true, 0,
       "snorkelbun: warning: process " + std::to_string(getpid()) +
           " is tracing this program and can read its passwords\n"},
      {"not traced", false, 0, ""},
      {"no descriptor left to open /proc/self/status", false, 3,
       "snorkelbun: warning: cannot read /proc/self/status to check for a tracer: " +
           std::string(std::strerror(EMFILE)) + "\n"},
  };
  for (const auto& form : forms) {
    for (const auto& c : cases) {
      if (c.open_files != 0 && !starts_with_no_descriptor_to_spare()) {
        // Its loader needs a descriptor for the C library before the program runs at all.
        std::cout << "skipped: " << c.why << ": the program needs a descriptor to spare to start\n";
        continue;
      }
      for (const bool apart : {false, true}) {
        SCOPED_TRACE(std::string(form.why) + ", " + c.why +
                     (apart ? ", the streams apart" : ", the streams one file"));
        const scratch_file in_file(form.input);
        const scratch_file out_file;
        const scratch_file err_file;
        child_options options;
        options.arguments = form.arguments;
        options.traced = c.traced;
        options.open_files_limit = c.open_files;
        const int in = open(in_file.path.c_str(), O_RDONLY);
        const int out = open(out_file.path.c_str(), O_WRONLY | O_APPEND);
        const int err = apart ? open(err_file.path.c_str(), O_WRONLY) : out;
        const pid_t pid = start_program({in, out, err}, options);
        close(in);
        close(out);
        if (apart) {
          close(err);
        }
        const child_end end = c.traced ? wait_traced_program(pid) : wait_program(pid);
        EXPECT_EQ(end.status, 0);
        if (apart) {
          EXPECT_EQ(out_file.read(), form.output);
          EXPECT_EQ(err_file.read(), c.warning);
        } else {
          EXPECT_EQ(out_file.read(), c.warning + form.output);
        }
      }
    }
  }
}

// Where a reader of the program's output stops reading.
enum class reader_end { pipe_of_a_page, socket, terminal };

// Connects two TCP sockets over the loopback, out[0] the reading end and out[1] the writing one,
// with buffers as small as the system allows, so that the writer soon waits for the reader.
// False when the loopback cannot be had.
bool connect_over_loopback(int out[2]) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int small = 4096;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  out[1] = socket(AF_INET, SOCK_STREAM, 0);
  const bool connected =
      listener >= 0 && out[1] >= 0 &&
      setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small) == 0 &&
      setsockopt(out[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small) == 0 &&
      bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
      connect(out[1], reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      (out[0] = accept(listener, nullptr, nullptr)) >= 0;
  if (listener >= 0) {
    close(listener);
  }
  if (!connected && out[1] >= 0) {
    close(out[1]);
  }
  return connected;
}

// Starts the program with `arguments` and `input` on `end` (its standard output, and on the
// terminal all three streams), reads its output until `taken` bytes have come after
// `before_password` (the text just before the password; empty: from the first byte) and stops
// reading; once the program blocks in its write, reads its memory and kills it. Sets `taken_text`
// to what was read after `before_password`. Nothing when there is no loopback for a socket.
std::optional<std::vector<mapping>> memory_once_a_reader_stops(
    reader_end end, const std::vector<std::string>& arguments, const std::string& input,
    std::string_view before_password, std::size_t taken, std::string& taken_text) {
  child_options options;
  options.arguments = arguments;
  if (end == reader_end::terminal) {
    live_program program(live_program::wiring::terminal, options);
    program.type(input);
    EXPECT_TRUE(program.wait_for(before_password));
    const std::size_t start = program.output().find(before_password) + before_password.size();
    EXPECT_TRUE(program.wait_for_size(start + taken)) << "the program ended too soon";
    EXPECT_TRUE(wait_until_in_call(program.pid(), system_call::write, STDOUT_FILENO))
        << "waits for the reader";
    taken_text = program.output().substr(start);
    return read_memory(program.pid());
  }
  int in[2];
  int out[2];
  if (end == reader_end::socket && !connect_over_loopback(out)) {
    return std::nullopt;
  }
  EXPECT_EQ(pipe(in), 0);
  if (end != reader_end::socket) {
    EXPECT_EQ(pipe(out), 0);
#if defined(F_SETPIPE_SZ)
    // A pipe of one page (Linux; elsewhere the test does not run, having no process to read).
    EXPECT_EQ(fcntl(out[1], F_SETPIPE_SZ, 4096), 4096);
#endif
  }
  const pid_t pid = start_program({in[0], out[1], -1}, options);
  close(in[0]);
  close(out[1]);
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  std::string output;
  std::size_t start = std::string::npos;
  while (start == std::string::npos || output.size() < start + taken) {
    char buffer[65536];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) {
      ADD_FAILURE() << "the program ended before the reader had taken its part";
      break;
    }
    output.append(buffer, static_cast<std::size_t>(got));
    if (start == std::string::npos && output.find(before_password) != std::string::npos) {
      start = output.find(before_password) + before_password.size();
    }
  }
  EXPECT_TRUE(wait_until_in_call(pid, system_call::write, STDOUT_FILENO)) << "waits for the reader";
  const std::vector<mapping> memory = read_memory(pid);
  kill(pid, SIGKILL);
  wait_program(pid);
  close(in[1]);
  close(out[0]);
  taken_text = start == std::string::npos ? "" : output.substr(start);
  return memory;
}

// A reader that stops in the middle of what the program writes to a pipe, a socket or a
// terminal has what it took gone from the program's memory, all but the part write() has in
// hand, 4 KiB at most (a pipe of one page and a TCP socket with small buffers, so that the
// program soon waits; a pipe's write of 4 KiB is all or nothing, a socket's or a terminal's is
// not): the largest password, with a word of 5,000,000 letters, its pool characters written
// straight from the element list and the word from where it was rendered, the reader stopping
// after 4,500,000 characters (wherever the word lands, it starts within the first 3,000,000 and
// goes on past them); the same without a word on a terminal, which takes lines of 4,095
// characters at most; and the command line's passwords, copied into the console's output buffer
// and written from there. Nor is the word as typed there, wiped once rendered.
TEST(secrets, what_a_slow_reader_has_taken_is_gone_from_memory) {
  SKIP_UNLESS_IN_REACH(look_at::memory);
  std::mt19937_64 letter(std::random_device{}());
  std::string word(5'000'000, ' ');
  for (std::size_t at = 0; at < word.size(); ++at) {
    word[at] = at == 2'000'000 ? ' ' : static_cast<char>('a' + letter() % 26);
  }
  const std::string largest_game = "yes\n\n1000000\n1000000\n1000000\n" + word + "\n";
  const struct {
    const char* why;
    reader_end end;
    std::vector<std::string> arguments;
    std::string input;
    std::string_view before_password;
    std::size_t taken;
    bool with_word;
  } readers[] = {
      {"the largest password with a word, to a pipe of one page",
       reader_end::pipe_of_a_page,
       {},
       largest_game,
       ">>>>>> ",
       4'500'000,
       true},
      {"the largest password with a word, to a TCP socket over the loopback",
       reader_end::socket,
       {},
       largest_game,
       ">>>>>> ",
       4'500'000,
       true},
      {"the largest password, on a terminal",
       reader_end::terminal,
       {},
       "yes\r\r1000000\r1000000\r1000000\rno\r",
       ">>>>>> ",
       1'000'000,
       false},
      {"the command line's passwords of 100 letters, to a pipe of one page",
       reader_end::pipe_of_a_page,
       {"-l", "100", "-c", "100000"},
       "",
       "",
       30'000,
       false},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.why);
    std::string taken;
    const std::optional<std::vector<mapping>> memory = memory_once_a_reader_stops(
        reader.end, reader.arguments, reader.input, reader.before_password, reader.taken, taken);
    if (!memory) {
      std::cout << "skipped: no TCP over the loopback here\n";
      continue;
    }
    ASSERT_GE(taken.size(), reader.taken);

    // Runs 16 bytes apart find any surviving piece of 28 bytes or more.
    const std::size_t in_hand = 4096;
    secret_runs runs{12, {}};
    for (std::size_t at = 0; at + runs.width <= taken.size() - in_hand; at += 16) {
      runs.names.emplace(std::string_view(taken).substr(at, runs.width), "output, already read,");
    }
    for (std::size_t at = 0; reader.with_word && at + runs.width <= word.size(); ++at) {
      const std::string_view run = std::string_view(word).substr(at, runs.width);
      if (run.find(' ') != std::string_view::npos) {
        runs.names.emplace(run, "the word as typed");
      }
    }
    for (const std::string& found : findings(*memory, runs)) {
      ADD_FAILURE() << found;
    }
  }
}

// Rendering a word of 16 MiB runs out of memory (the address space is limited) while nobody
// reads the error stream, so that the program blocks writing "snorkelbun: out of memory": the
// word is already gone from its memory.
TEST(secrets, the_answer_is_wiped_before_an_error_line_is_written) {
  SKIP_UNLESS_IN_REACH(look_at::memory);
  if (SNORKELBUN_PROGRAM_SANITIZED) {
    GTEST_SKIP() << "a sanitized program needs more address space than any such limit";
  }
  // A word of control characters, each shown as a four-byte escape: its rendered form needs
  // 64 MiB. A random block of 4 KiB repeated, so that its runs are few.
  std::random_device device;
  std::uniform_int_distribution<int> control(14, 31);
  std::string block(4096, '\0');
  for (char& c : block) {
    c = static_cast<char>(control(device));
  }
  std::string word;
  while (word.size() < longest_answer) {
    word += block;
  }
  const scratch_file in_file("yes\n\n0\n0\n0\n" + word + "\n");
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  ASSERT_EQ(fcntl(err[1], F_SETFL, O_NONBLOCK), 0);
  const std::string filler(4096, 'f');
  while (write(err[1], filler.data(), filler.size()) > 0) {
  }
  ASSERT_EQ(fcntl(err[1], F_SETFL, 0), 0);
  child_options options;
  options.address_space_limit = std::uint64_t{48} << 20;
  const int in = open(in_file.path.c_str(), O_RDONLY);
  const int out = open("/dev/null", O_WRONLY);
  const pid_t pid = start_program({in, out, err[1]}, options);
  close(in);
  close(out);
  close(err[1]);
  const bool blocked = wait_until_in_call(pid, system_call::write, STDERR_FILENO);
  const std::vector<mapping> memory = blocked ? read_memory(pid) : std::vector<mapping>{};
  std::string errors;
  char buffer[65536];
  for (ssize_t got; (got = read(err[0], buffer, sizeof buffer)) > 0;) {
    errors.append(buffer, static_cast<std::size_t>(got));
  }
  close(err[0]);
  const child_end end = wait_program(pid);
  ASSERT_TRUE(blocked) << "blocks writing its error line";
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(errors.substr(errors.find_first_not_of('f')), "snorkelbun: out of memory\n");

  secret_runs runs{12, {}};
  runs.add(block + block.substr(0, runs.width - 1), "the word");
  for (const std::string& found : findings(memory, runs)) {
    ADD_FAILURE() << found;
  }
}

}  // namespace
