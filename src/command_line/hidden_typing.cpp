// hidden_typing.cpp — echo off on a terminal, and its settings put back on every way out.
#include "command_line/hidden_typing.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <iterator>

namespace {

constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// What the signal handlers need, set before they are installed and cleared after they are
// removed: a handler reads only these.
int hidden_fd = -1;
termios saved_settings{};
struct sigaction previous_actions[std::size(ending_signals)];

void put_back_settings() {
  static_cast<void>(tcsetattr(hidden_fd, TCSANOW, &saved_settings));
}

// Only async-signal-safe calls: the settings put back, the default action taken back (by
// SA_RESETHAND, as the handler is entered), and the signal raised again, which ends the
// program once the handler returns and the signal is no longer blocked.
extern "C" void restore_and_raise(int signal_number) {
  put_back_settings();
  static_cast<void>(raise(signal_number));
}

}  // namespace

hidden_typing::hidden_typing(int fd) {
  termios settings{};
  if (isatty(fd) == 0 || tcgetattr(fd, &settings) != 0) {
    return;
  }
  hidden_fd = fd;
  saved_settings = settings;
  for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
    struct sigaction action {};
    action.sa_handler = restore_and_raise;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(ending_signals[i], nullptr, &previous_actions[i]);
    if (previous_actions[i].sa_handler != SIG_IGN) {
      sigaction(ending_signals[i], &action, nullptr);
    }
  }
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  static_cast<void>(tcsetattr(fd, TCSANOW, &settings));
}

hidden_typing::~hidden_typing() {
  if (hidden_fd < 0) {
    return;
  }
  put_back_settings();
  for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
    sigaction(ending_signals[i], &previous_actions[i], nullptr);
  }
  hidden_fd = -1;
}
