// windows_handles.hpp — the Windows handle behind a C runtime descriptor, and whether it is a
// console's.
#pragma once

#include <io.h>
#include <windows.h>

#include <cstdint>

// The handle of descriptor `fd`, or INVALID_HANDLE_VALUE when it has none (the C runtime gives
// -2 for a standard stream the program was started without).
inline HANDLE handle_of(int fd) {
  if (fd < 0) {
    return INVALID_HANDLE_VALUE;
  }
  const std::intptr_t handle = _get_osfhandle(fd);
  // The C runtime hands the handle out as an integer.
  return handle == -1 || handle == -2
             ? INVALID_HANDLE_VALUE
             : reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}

// True when `handle` is a console's input or screen buffer, which is read and written as UTF-16
// text rather than as bytes.
inline bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}
