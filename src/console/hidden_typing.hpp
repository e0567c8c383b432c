// hidden_typing.hpp — a terminal that does not echo what is typed, for as long as it is needed.
#pragma once

#include <string_view>

// While it lives, the terminal `fd` does not echo what is typed (ECHO off, the line still
// edited and Enter ending it); when it ends, however the scope is left, the terminal's settings
// are put back as they were. A signal that would end the program meanwhile (SIGINT from Ctrl-C,
// SIGQUIT, SIGTERM, SIGHUP from a closed window) puts them back first and then ends it as it
// would have: each such signal not ignored gets a handler that restores the settings, takes the
// signal's default action back and raises it again. A stop from the terminal (SIGTSTP, Ctrl-Z)
// puts them back too before the program stops, and hides the typing again once it is continued
// (SIGCONT, `fg`). On Windows the console's echo is turned off (ENABLE_ECHO_INPUT), and a
// console control handler puts its mode back at Ctrl-C, Ctrl-Break, the window's closing, a
// log-off or a shutdown, then hands the event on to the system's handler, which ends the
// program as it would have. Nothing is done when `fd` is not a terminal. One at a time.
// hidden_typing_posix.cpp and hidden_typing_windows.cpp implement it.
//
// `prompt` is written to `prompt_fd` once the typing is hidden, and again whenever the program
// is continued after such a stop, since the shell has written over the line meanwhile; the text
// it points to must outlive this object.
class hidden_typing {
 public:
  hidden_typing(int fd, std::string_view prompt, int prompt_fd);
  ~hidden_typing();
  hidden_typing(const hidden_typing&) = delete;
  hidden_typing& operator=(const hidden_typing&) = delete;
};
