// hidden_typing_windows.cpp — echo off on a Windows console, and its mode put back on every way
// out.
#include "console/hidden_typing.hpp"

#include "console/descriptor_io.hpp"
#include "console/windows_handles.hpp"

namespace {

// What the control handler needs, set before it is installed and cleared after it is removed.
HANDLE hidden_console = INVALID_HANDLE_VALUE;
DWORD saved_mode = 0;

// Runs on a thread of its own at Ctrl-C, Ctrl-Break, the window's closing, a log-off or a
// shutdown: the mode put back, and the event handed on (FALSE) to the next handler, the
// system's, which ends the program.
BOOL WINAPI put_back_and_hand_on(DWORD) {
  SetConsoleMode(hidden_console, saved_mode);
  return FALSE;
}

}  // namespace

hidden_typing::hidden_typing(int fd, std::string_view prompt, int prompt_fd) {
  const HANDLE console = handle_of(fd);
  DWORD mode = 0;
  if (!is_console(console) || GetConsoleMode(console, &mode) == 0) {
    write_all(prompt_fd, prompt);
    return;
  }
  hidden_console = console;
  saved_mode = mode;
  SetConsoleCtrlHandler(put_back_and_hand_on, TRUE);
  // The line is still edited, and Enter still ends it. Windows does not stop a console program,
  // so the prompt is written once.
  SetConsoleMode(console, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  write_all(prompt_fd, prompt);
}

hidden_typing::~hidden_typing() {
  if (hidden_console == INVALID_HANDLE_VALUE) {
    return;
  }
  SetConsoleMode(hidden_console, saved_mode);
  SetConsoleCtrlHandler(put_back_and_hand_on, FALSE);
  hidden_console = INVALID_HANDLE_VALUE;
}
