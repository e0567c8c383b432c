// hidden_typing_posix.cpp — echo off on a terminal, and its settings put back on every way out.
#include "console/hidden_typing.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "console/descriptor_io.hpp"

namespace {

constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// What the signal handlers need, set before they are installed and cleared after they are
// removed: a handler reads only these.
int hidden_fd = -1;
termios saved_settings{};
termios hidden_settings{};
struct sigaction previous_actions[std::size(ending_signals)];
struct sigaction previous_stop_action {};
struct sigaction previous_continue_action {};
const char* prompt_text = nullptr;
std::size_t prompt_size = 0;
int prompt_fd = -1;
// Set when the program is continued (SIGCONT) after the stop handler stopped it.
volatile sig_atomic_t continued = 0;

void put_back_settings() {
  static_cast<void>(tcsetattr(hidden_fd, TCSANOW, &saved_settings));
}

void hide_typing() {
  static_cast<void>(tcsetattr(hidden_fd, TCSANOW, &hidden_settings));
}

// The prompt written again with one write(), which is async-signal-safe: a terminal takes a
// prompt this short whole, and a handler does not wait for one that does not.
void write_prompt_again() {
  [[maybe_unused]] const ssize_t written = write(prompt_fd, prompt_text, prompt_size);
}

extern "C" void note_continue(int) {
  continued = 1;
}

extern "C" void stop_with_settings_back(int signal_number);

void catch_stop() {
  struct sigaction action {};
  action.sa_handler = stop_with_settings_back;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
}

// Only async-signal-safe calls: the settings put back, the default action taken back (by
// SA_RESETHAND, as the handler is entered), and the signal raised again, which ends the
// program once the handler returns and the signal is no longer blocked.
extern "C" void restore_and_raise(int signal_number) {
  put_back_settings();
  static_cast<void>(raise(signal_number));
}

// Ctrl-Z: the settings put back, so that the shell the program stops into echoes, and the
// default action taken back and raised; the signal is unblocked for it, so the program stops
// here. Once it is continued, the handler is put back, the typing hidden again and the prompt
// written again; where the system drops the stop (a process group that no shell watches), no
// SIGCONT comes, and the prompt is not written twice. Only async-signal-safe calls, and errno
// kept for the call the signal interrupted.
extern "C" void stop_with_settings_back(int signal_number) {
  const int saved_errno = errno;
  continued = 0;
  put_back_settings();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal_number, &stop, nullptr);
  static_cast<void>(raise(signal_number));
  sigset_t stop_only;
  sigemptyset(&stop_only);
  sigaddset(&stop_only, signal_number);
  sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);
  catch_stop();
  hide_typing();
  if (continued != 0) {
    write_prompt_again();
  }
  errno = saved_errno;
}

}  // namespace

hidden_typing::hidden_typing(int fd, std::string_view prompt, int prompt_to) {
  termios settings{};
  if (isatty(fd) == 0 || tcgetattr(fd, &settings) != 0) {
    write_all(prompt_to, prompt);
    return;
  }
  prompt_text = prompt.data();
  prompt_size = prompt.size();
  prompt_fd = prompt_to;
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
  sigaction(SIGTSTP, nullptr, &previous_stop_action);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  hidden_settings = settings;
  if (previous_stop_action.sa_handler != SIG_IGN) {
    struct sigaction action {};
    action.sa_handler = note_continue;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCONT, &action, &previous_continue_action);
    catch_stop();
  }
  hide_typing();
  write_all(prompt_fd, prompt);
}

hidden_typing::~hidden_typing() {
  if (hidden_fd < 0) {
    return;
  }
  // The stop's handler goes first, so that no stop after the settings are put back hides the
  // typing again.
  sigaction(SIGTSTP, &previous_stop_action, nullptr);
  if (previous_stop_action.sa_handler != SIG_IGN) {
    sigaction(SIGCONT, &previous_continue_action, nullptr);
  }
  put_back_settings();
  for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
    sigaction(ending_signals[i], &previous_actions[i], nullptr);
  }
  hidden_fd = -1;
}
