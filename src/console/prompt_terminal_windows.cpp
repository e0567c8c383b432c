// prompt_terminal_windows.cpp — the console of standard input, written to: its screen buffer,
// opened by the name every process's console goes by.
#include "console/prompt_terminal.hpp"

#include <fcntl.h>

#include "console/windows_handles.hpp"

// A console's input cannot be written to: the prompt goes to the console's screen buffer,
// CONOUT$, made a descriptor of the C runtime's, which closing closes.
prompt_terminal::prompt_terminal(int in, int fallback) : fd_(fallback) {
  if (!is_console(handle_of(in))) {
    return;
  }
  const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) {
    return;
  }
  // The C runtime takes the handle as an integer.
  const int opened = _open_osfhandle(reinterpret_cast<std::intptr_t>(screen), _O_WRONLY);  // NOLINT
  if (opened < 0) {
    CloseHandle(screen);
    return;
  }
  fd_ = opened;
  opened_ = true;
}

prompt_terminal::~prompt_terminal() {
  if (opened_) {
    _close(fd_);
  }
}
