// child_process.cpp — starting the program on chosen descriptors, and waiting with its usage.
#include "support/child_process.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <utility>

#include "support/program_launcher.hpp"
#include "support/scratch_file.hpp"

namespace {

// Runs the program in a forked child and turns its end into a child_end. start_program forks and
// puts the chosen streams in place, then exec_program applies the options and replaces the
// process; the parent receives only the process id. One of the wait functions must then reap that
// child, and each passes the raw wait status through here. A child that fails during setup exits
// with 126, and one that could not be executed with 127, so both reach the test as ordinary
// statuses.
child_end ended(int wait_status, const rusage& usage) {
  child_end end;
  // A program ended by SIGKILL, signal 9, is reported as 137. WTERMSIG has a meaning only for a
  // process that has ended, so stops must be filtered out before this call.
  end.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
#if defined(__APPLE__)
  end.peak_rss_bytes = static_cast<std::uint64_t>(usage.ru_maxrss);
#else
  // Linux counts ru_maxrss in units of 1024 bytes, so 2048 becomes 2097152; macOS already counts
  // in bytes.
  end.peak_rss_bytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
#endif
  return end;
}

}  // namespace

void exec_program(const child_options& options) {
  // Closing a number that is not open fails harmlessly. An inherited writing end of the program's
  // own input pipe would keep it from ever seeing end of input.
  for (int fd = 3; fd < 4096; ++fd) {
    close(fd);
  }
  // An ignored signal stays ignored across exec, so a test that ignores SIGPIPE itself would pass
  // that on unless it is set back here.
  std::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
  std::signal(SIGHUP, options.ignore_sighup ? SIG_IGN : SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  for (const auto& [fd, wanted] : {std::pair{STDIN_FILENO, options.nonblocking_input},
                                   std::pair{STDOUT_FILENO, options.nonblocking_output}}) {
    if (wanted && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
      _exit(126);
    }
  }
  if (options.address_space_limit != 0) {
    const auto bytes = static_cast<rlim_t>(options.address_space_limit);
    // Soft and hard limit are equal, so an unprivileged program cannot raise its own limit again.
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
      _exit(126);
    }
  }
  if (options.open_files_limit != 0) {
    const auto count = static_cast<rlim_t>(options.open_files_limit);
    const rlimit limit{count, count};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
      _exit(126);
    }
  }
  if (options.file_size_limit != 0) {
    const auto bytes = static_cast<rlim_t>(options.file_size_limit);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      _exit(126);
    }
  }
  // Zero is a real limit here, no locked memory at all, so an empty optional means "leave alone"
  // where the limits above use 0.
  if (options.memlock_limit) {
    const auto bytes = static_cast<rlim_t>(*options.memlock_limit);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_MEMLOCK, &limit) != 0) {
      _exit(126);
    }
#if defined(__linux__)
    // Root locks beyond any limit with CAP_IPC_LOCK, which the program does not get from exec
    // once it is out of the bounding set; another user never has it.
    static_cast<void>(prctl(PR_CAPBSET_DROP, CAP_IPC_LOCK, 0, 0, 0));
#endif
  }
#if defined(__linux__)
  // Once traced, the child stops at exec and at each signal, so the parent has to use
  // wait_traced_program.
  if (options.traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
    _exit(126);
  }
#endif
  // A pending alarm survives exec, so it goes on counting in the program; 0 sets none.
  alarm(options.hang_guard_seconds);
  std::vector<char*> argv{const_cast<char*>(options.program.c_str())};
  for (const std::string& argument : options.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  exec_launched(options.program.c_str(), argv.data());
  // _exit skips the exit handlers and stdio buffers copied from the test process, which would
  // otherwise run or be written twice.
  _exit(127);
}

pid_t start_program(child_streams streams, const child_options& options) {
  const pid_t child = fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    // Copies above the standard numbers first, so that no stream is overwritten before it is
    // moved, even when the test itself runs with a standard stream closed.
    const int wanted[3] = {streams.in, streams.out, streams.err};
    int moved[3] = {-1, -1, -1};
    for (int target = 0; target < 3; ++target) {
      // With in = 1 and out = 0, a direct dup2 onto 0 would destroy the output descriptor before
      // it was copied. The copies start at 10, and exec_program closes them.
      if (wanted[target] >= 0 && (moved[target] = fcntl(wanted[target], F_DUPFD, 10)) < 0) {
        _exit(126);
      }
    }
    for (int target = 0; target < 3; ++target) {
      if (moved[target] < 0) {
        close(target);
      } else if (dup2(moved[target], target) < 0) {
        _exit(126);
      }
    }
    exec_program(options);
  }
  return child;
}

child_end wait_program(pid_t child) {
  int wait_status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, while getrusage would give the largest peak among all
  // children waited for.
  while (wait4(child, &wait_status, 0, &usage) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error("wait4 failed");
    }
  }
  return ended(wait_status, usage);
}

child_end wait_traced_program(pid_t child) {
  for (;;) {
    int wait_status = 0;
    rusage usage{};
    if (wait4(child, &wait_status, 0, &usage) < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::runtime_error("wait4 failed");
    }
    if (!WIFSTOPPED(wait_status)) {
      return ended(wait_status, usage);
    }
#if defined(__linux__)
    // The SIGTRAP stop that follows exec is swallowed by passing 0; any other signal is handed on,
    // so it acts as it would untraced.
    const int signal = WSTOPSIG(wait_status) == SIGTRAP ? 0 : WSTOPSIG(wait_status);
    if (ptrace(PTRACE_CONT, child, nullptr, signal) != 0) {
      throw std::runtime_error("ptrace failed");
    }
#endif
  }
}

std::optional<child_end> wait_program_for(pid_t child, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int wait_status = 0;
    rusage usage{};
    const pid_t got = wait4(child, &wait_status, WNOHANG, &usage);
    if (got == child) {
      return ended(wait_status, usage);
    }
    if (got < 0 && errno != EINTR) {
      throw std::runtime_error("wait4 failed");
    }
    // The deadline is checked after the poll, so 0 seconds still looks once. On nullopt the child
    // is not reaped and must be waited for again.
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Files rather than pipes let the parent simply wait: a program cannot block on a full pipe that
// nobody is reading.
run_on_files_result run_on_files(std::string_view input, const child_options& options,
                                 bool keep_output) {
  const scratch_file in_file(input);
  const scratch_file out_file;
  const scratch_file err_file;
  const int in = open(in_file.path.c_str(), O_RDONLY);
  // When the output goes to /dev/null, out_file stays empty and so does the returned `out`.
  const int out = open(keep_output ? out_file.path.c_str() : "/dev/null", O_WRONLY);
  const int err = open(err_file.path.c_str(), O_WRONLY);
  const child_end end = wait_program(start_program({in, out, err}, options));
  close(in);
  close(out);
  close(err);
  return {end, out_file.read(), err_file.read()};
}
