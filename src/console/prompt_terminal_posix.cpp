// prompt_terminal_posix.cpp — the terminal of standard input, written to: the descriptor itself,
// or the terminal opened again by its name: Linux and macOS.
#include "console/prompt_terminal.hpp"

#include <fcntl.h>
#include <unistd.h>

prompt_terminal::prompt_terminal(int in, int fallback) : fd_(fallback) {
  const int flags = fcntl(in, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
    fd_ = in;
    return;
  }
  char name[256];
  if (ttyname_r(in, name, sizeof name) != 0) {
    return;
  }
  const int opened = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (opened >= 0) {
    fd_ = opened;
    opened_ = true;
  }
}

prompt_terminal::~prompt_terminal() {
  if (opened_) {
    close(fd_);
  }
}
