// prompt_terminal.hpp — the terminal a line is typed on, for writing its prompt there.
#pragma once

// While it lives, the descriptor to which the prompt for a line typed on the terminal `in` is
// written, as passwd and ssh-keygen write theirs to the terminal the answer is typed on, so that
// standard error can go elsewhere (a log) without taking the prompt with it: `in` itself when it
// is open for writing too, as a shell opens its terminal; else the terminal that `in` is, opened
// by its name for writing, and closed again when this ends; else, when that cannot be opened,
// `fallback`. On Windows, whose console input cannot be written to, the console's screen buffer
// (CONOUT$), opened and closed so. prompt_terminal_posix.cpp and prompt_terminal_windows.cpp
// implement it.
class prompt_terminal {
 public:
  prompt_terminal(int in, int fallback);
  ~prompt_terminal();
  prompt_terminal(const prompt_terminal&) = delete;
  prompt_terminal& operator=(const prompt_terminal&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_;
  bool opened_ = false;
};
