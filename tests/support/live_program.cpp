// live_program.cpp — the program on pipes or on a pseudo-terminal, read as it writes.
#include "support/live_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_until(clock_type::time_point deadline) {
  return std::chrono::duration<double>(deadline - clock_type::now()).count();
}

clock_type::time_point after(double seconds) {
  return clock_type::now() +
         std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(seconds));
}

// A terminal as an interactive shell leaves it: line editing, echo, Ctrl-C for SIGINT, and
// "\n" written as "\r\n".
termios cooked_terminal() {
  termios settings{};
  settings.c_iflag = ICRNL | IXON;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_cflag = CS8 | CREAD;
  settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
#if defined(ECHOCTL)
  settings.c_lflag |= ECHOCTL;
#endif
  settings.c_cc[VINTR] = 0x03;
  settings.c_cc[VQUIT] = 0x1C;
  settings.c_cc[VERASE] = 0x7F;
  settings.c_cc[VKILL] = 0x15;
  settings.c_cc[VEOF] = 0x04;
  settings.c_cc[VSUSP] = 0x1A;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  return settings;
}

// The process's state in /proc/PID/stat ('S' asleep, 'T' stopped, ...); '\0' where /proc does
// not show it.
char state_of(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t name_end = line.rfind(')');
  return name_end != std::string::npos && name_end + 2 < line.size() ? line[name_end + 2] : '\0';
}

// True when the process is asleep, as it is while it waits for input.
bool asleep(pid_t process) {
  return state_of(process) == 'S';
}

// Bytes written to a pipe and not yet read from it, read through either end; 0 when not known.
int unread_bytes(int pipe_end) {
  int count = 0;
  return pipe_end >= 0 && ioctl(pipe_end, FIONREAD, &count) == 0 ? count : 0;
}

// How long a program may sleep with all its input taken and nothing more written before a wait
// for its text gives up: long beyond any pause of a working program between reading an answer
// and writing what follows, short beside the wait for a text that has not come.
constexpr double idle_limit_seconds = 2;

void close_fd(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

// In the child that leads the terminal's session: runs the program as an interactive shell runs
// a job, in a process group of its own that is the terminal's foreground group, so that the
// terminal's stop signals stop it (in the group of the session's leader, which no process of
// the session outside it watches, the system drops them). Writes the program's process to
// `report`, waits for the program and ends as it ended.
[[noreturn]] void run_as_job(const child_options& options, int report) {
  const pid_t job = fork();
  if (job == 0) {
    // Taking the terminal's foreground from the background raises SIGTTOU unless it is ignored.
    std::signal(SIGTTOU, SIG_IGN);
    if (setpgid(0, 0) != 0 || tcsetpgrp(0, getpid()) != 0) {
      _exit(126);
    }
    std::signal(SIGTTOU, SIG_DFL);
    exec_program(options);
  }
  if (job < 0 || write(report, &job, sizeof job) != static_cast<ssize_t>(sizeof job)) {
    _exit(126);
  }
  close(report);
  int status = 0;
  while (waitpid(job, &status, 0) < 0) {
    if (errno != EINTR) {
      _exit(126);
    }
  }
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

// Opens a pseudo-terminal set to `settings` and `size`, and starts the program with it as its
// controlling terminal and its three standard streams, through POSIX calls alone (forkpty needs
// <pty.h> or <util.h>, and libutil on Linux). Returns the child and sets `master` to the
// terminal's other end. With `report` (a pipe's writing end), the program runs as a job of the
// child (run_as_job), which writes the program's process to it. With `errors` (a descriptor),
// that is standard error instead, and with `read_only_input` standard input is the terminal
// opened again for reading only.
pid_t start_on_terminal(const termios& settings, const winsize& size, const child_options& options,
                        int& master, int report = -1, int errors = -1,
                        bool read_only_input = false) {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) {
    throw std::runtime_error("posix_openpt failed");
  }
  const char* name = nullptr;
  int slave = -1;
  if (grantpt(master) != 0 || unlockpt(master) != 0 || (name = ptsname(master)) == nullptr ||
      (slave = open(name, O_RDWR | O_NOCTTY)) < 0 || tcsetattr(slave, TCSANOW, &settings) != 0 ||
      ioctl(slave, TIOCSWINSZ, &size) != 0) {
    close_fd(slave);
    close_fd(master);
    throw std::runtime_error("opening a pseudo-terminal failed");
  }
  const pid_t child = fork();
  if (child < 0) {
    close_fd(slave);
    close_fd(master);
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    // A new session, whose controlling terminal the pseudo-terminal becomes; exec_program
    // closes the descriptors above the standard ones, both ends' included.
    const int input = read_only_input ? open(name, O_RDONLY | O_NOCTTY) : slave;
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0 || input < 0 || dup2(input, 0) < 0 ||
        dup2(slave, 1) < 0 || dup2(errors >= 0 ? errors : slave, 2) < 0) {
      _exit(126);
    }
    if (report >= 0) {
      run_as_job(options, report);
    }
    exec_program(options);
  }
  close(slave);
  return child;
}

}  // namespace

live_program::live_program(wiring how, const child_options& options) : how_(how) {
  // A write to the input of a program that has already ended must fail, not stop the test.
  std::signal(SIGPIPE, SIG_IGN);
  if (how != wiring::pipes) {
    termios settings = cooked_terminal();
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int master = -1;
    int report[2] = {-1, -1};
    if (how == wiring::job && pipe(report) != 0) {
      throw std::runtime_error("pipe failed");
    }
    const bool errors_apart =
        how == wiring::terminal_errors_apart || how == wiring::read_only_terminal_errors_apart;
    int errors[2] = {-1, -1};
    if (errors_apart && pipe(errors) != 0) {
      throw std::runtime_error("pipe failed");
    }
    child_ = start_on_terminal(settings, size, options, master, report[1], errors[1],
                               how == wiring::read_only_terminal_errors_apart);
    program_ = child_;
    if (errors_apart) {
      close(errors[1]);
      errors_fd_ = errors[0];
    }
    if (how == wiring::job) {
      close(report[1]);
      const ssize_t got = read(report[0], &program_, sizeof program_);
      close(report[0]);
      if (got != static_cast<ssize_t>(sizeof program_)) {
        close(master);
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        throw std::runtime_error("starting the program as a job failed");
      }
    }
    input_ = master;
    output_fd_ = master;
    terminal_fd_ = dup(master);
    return;
  }
  int in[2];
  int out[2];
  int err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    throw std::runtime_error("pipe failed");
  }
  child_ = start_program({in[0], out[1], err[1]}, options);
  program_ = child_;
  close(in[0]);
  close(out[1]);
  close(err[1]);
  input_ = in[1];
  output_fd_ = out[0];
  errors_fd_ = err[0];
}

live_program::~live_program() {
  if (!ended_ && child_ > 0) {
    if (program_ != child_) {
      kill(program_, SIGKILL);
    }
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (input_ != output_fd_) {
    close_fd(input_);
  }
  close_fd(output_fd_);
  close_fd(errors_fd_);
  close_fd(terminal_fd_);
}

void live_program::take_output(std::string_view bytes) {
  if (how_ == wiring::pipes) {
    output_ += bytes;
    return;
  }
  for (const char c : bytes) {
    if (pending_return_ && c != '\n') {
      output_ += '\r';
    }
    pending_return_ = c == '\r';
    if (!pending_return_) {
      output_ += c;
    }
  }
}

bool live_program::read_some(double seconds) {
  // select rather than poll, which on macOS does not wait on terminals.
  const int watched[2] = {output_fd_, errors_fd_};
  fd_set readable;
  FD_ZERO(&readable);
  int highest = -1;
  for (const int fd : watched) {
    if (fd >= FD_SETSIZE) {
      throw std::runtime_error("descriptor too large for select");
    }
    if (fd >= 0) {
      FD_SET(fd, &readable);
      highest = std::max(highest, fd);
    }
  }
  if (highest < 0) {
    return false;
  }
  const double wait = std::max(seconds, 0.0);
  timeval timeout{};
  timeout.tv_sec = static_cast<decltype(timeout.tv_sec)>(wait);
  timeout.tv_usec =
      static_cast<decltype(timeout.tv_usec)>((wait - static_cast<double>(timeout.tv_sec)) * 1e6);
  const int ready = select(highest + 1, &readable, nullptr, nullptr, &timeout);
  if (ready < 0 && errno != EINTR) {
    throw std::runtime_error("select failed");
  }
  for (const int fd : watched) {
    if (ready <= 0 || fd < 0 || !FD_ISSET(fd, &readable)) {
      continue;
    }
    char buffer[65536];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // The end of a pipe reads as 0; a terminal whose program has gone reads as EIO.
    const bool is_output = fd == output_fd_;
    if (got <= 0) {
      if (is_output && input_ == output_fd_) {
        input_ = -1;
      }
      close_fd(is_output ? output_fd_ : errors_fd_);
      continue;
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(got));
    if (is_output) {
      take_output(bytes);
    } else {
      errors_ += bytes;
    }
  }
  return output_fd_ >= 0 || errors_fd_ >= 0;
}

bool live_program::wait_for(std::string_view text, double seconds) {
  const auto deadline = after(seconds);
  bool more = true;
  std::size_t seen = output_.size() + errors_.size();
  auto idle_since = clock_type::now();
  for (;;) {
    const std::size_t found = output_.find(text, searched_from_);
    if (found != std::string::npos) {
      searched_from_ = found + text.size();
      return true;
    }
    const double left = seconds_until(deadline);
    if (!more || left <= 0) {
      return false;
    }
    // A program asleep with its input all taken and nothing more written waits for the next
    // answer: what it has written is all it will write, and the text is not there.
    const bool waits_for_input =
        asleep(program_) && (how_ != wiring::pipes || unread_bytes(input_) == 0);
    if (output_.size() + errors_.size() != seen || !waits_for_input) {
      seen = output_.size() + errors_.size();
      idle_since = clock_type::now();
    } else if (seconds_until(idle_since) < -idle_limit_seconds) {
      std::cerr << "the program waits for input, and \"" << text << "\" has not appeared\n";
      return false;
    }
    more = read_some(std::min(left, 0.05));
  }
}

bool live_program::wait_for_size(std::size_t size, double seconds) {
  const auto deadline = after(seconds);
  while (output_.size() < size) {
    const double left = seconds_until(deadline);
    if (left <= 0 || !read_some(std::min(left, 0.05))) {
      return false;
    }
  }
  return true;
}

void live_program::type(std::string_view keys) {
  while (!keys.empty() && input_ >= 0) {
    const ssize_t written = write(input_, keys.data(), keys.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool live_program::stopped() const {
  return state_of(program_) == 'T';
}

bool live_program::echoes() const {
  termios settings{};
  return terminal_fd_ >= 0 && tcgetattr(terminal_fd_, &settings) == 0 &&
         (settings.c_lflag & ECHO) != 0;
}

void live_program::close_input() {
  if (how_ == wiring::pipes) {
    close_fd(input_);
  }
}

void live_program::close_output() {
  if (how_ != wiring::pipes) {
    input_ = -1;
    close_fd(terminal_fd_);
  }
  close_fd(output_fd_);
}

std::optional<child_end> live_program::wait_end(double seconds) {
  const auto deadline = after(seconds);
  for (;;) {
    if (const std::optional<child_end> end = wait_program_for(child_, 0)) {
      ended_ = true;
      // What the program wrote last may still be on its way.
      const auto drained = after(2);
      while (seconds_until(drained) > 0 && read_some(seconds_until(drained))) {
      }
      return end;
    }
    if (seconds_until(deadline) <= 0) {
      return std::nullopt;
    }
    if (!read_some(0.02)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}
