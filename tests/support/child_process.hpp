// child_process.hpp — starts the built program on chosen descriptors and waits for its end.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The descriptors that become the program's standard input, output and error; -1 leaves that
// stream closed.
struct child_streams {
  int in = -1;
  int out = -1;
  int err = -1;
};

struct child_options {
  // The program to run, and its arguments.
  std::string program = SNORKELBUN_PROGRAM;
  std::vector<std::string> arguments;
  // The program starts with SIGPIPE ignored, so writes to a broken pipe fail instead.
  bool ignore_sigpipe = false;
  // The program starts with SIGHUP ignored, as under nohup.
  bool ignore_sighup = false;
  // A program still running after this many seconds is stopped by SIGALRM, so that a hang
  // shows as a failure rather than a stuck test.
  unsigned hang_guard_seconds = 60;
  // Standard input, or standard output, is set non-blocking (O_NONBLOCK) before the program
  // starts, as a crashed program can leave a terminal or a shared pipe.
  bool nonblocking_input = false;
  bool nonblocking_output = false;
  // When not 0, the most address space the program may map (RLIMIT_AS), in bytes.
  std::uint64_t address_space_limit = 0;
  // When not 0, the most descriptors the program may have open (RLIMIT_NOFILE).
  std::uint64_t open_files_limit = 0;
  // When not 0, the largest file the program may write (RLIMIT_FSIZE), in bytes: a write past
  // it ends the program by SIGXFSZ, so that a program that writes on without end stops there.
  std::uint64_t file_size_limit = 0;
  // When set, the most memory the program may lock (RLIMIT_MEMLOCK), in bytes; on Linux the
  // program then also runs without CAP_IPC_LOCK, so that the limit binds it even as root.
  std::optional<std::uint64_t> memlock_limit;
  // Linux: the program starts traced by the test (PTRACE_TRACEME), as under a debugger started
  // before it; wait_traced_program then lets it run and waits for its end.
  bool traced = false;
};

// In a freshly forked child: closes every other descriptor, sets the signals and the hang
// guard of `options`, and runs the program. Never returns.
[[noreturn]] void exec_program(const child_options& options);

// Forks and runs the program with `streams` as its standard streams.
pid_t start_program(child_streams streams, const child_options& options = {});

struct child_end {
  // The exit status, or 128 plus the number of the signal that ended the program.
  int status = -1;
  // The most memory the program held at once (its peak resident set).
  std::uint64_t peak_rss_bytes = 0;
};

// Waits for the program to end.
child_end wait_program(pid_t child);

// How a program run on files ended, and what it wrote to them.
struct run_on_files_result {
  child_end end;
  std::string out;
  std::string err;
};

// Starts the program under `options` with `input` as its standard input, from a file, and its
// standard error to a file; its standard output to a file too, or to /dev/null when `keep_output`
// is false (a large output nobody reads); then waits for it to end.
run_on_files_result run_on_files(std::string_view input, const child_options& options,
                                 bool keep_output = true);

// Waits for a program started with `traced`, letting it on at each stop (the one after exec
// and one for each signal, which it is given), until it ends. Linux only.
child_end wait_traced_program(pid_t child);

// Waits at most `seconds` for the program to end; nothing if it is still running.
std::optional<child_end> wait_program_for(pid_t child, double seconds);
