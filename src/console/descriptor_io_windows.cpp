// descriptor_io_windows.cpp — Windows' descriptors read and written through their handles: a file
// or a pipe byte for byte, a console as UTF-16, turned from and into UTF-8.
#include "console/descriptor_io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "console/windows_handles.hpp"
#include "secrets/wipe.hpp"
#include "secrets/wipe_registers.hpp"

namespace {

// The errno that says why a read or a write failed, as the C runtime's read and write say it: a
// pipe whose other end is gone is EPIPE, a full disk ENOSPC, a handle that is not there or not
// open that way EBADF, a handle that cannot be read or written at all (a folder's) EINVAL.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
    case ERROR_ACCESS_DENIED:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_FUNCTION:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return EIO;
  }
}

// The most one ReadFile or WriteFile is handed, well within its DWORD count.
constexpr std::size_t most_per_call = std::size_t{1} << 30;

// A console is read and written in blocks of this many UTF-16 units, kept on the stack and
// wiped after each call.
constexpr std::size_t console_units = 4096;

// What the console's reads have taken and not yet handed on. A process has one console, so one
// of these serves every descriptor of its input.
struct console_reading {
  // UTF-8 of what did not fit the room of the read that took it, at most two units' worth.
  char carried[8] = {};
  std::size_t carried_size = 0;
  // The first half of a surrogate pair whose second half the next read brings.
  wchar_t high_surrogate = 0;
  // True while the next unit read starts a line.
  bool line_start = true;
};
console_reading typed;

// Hands on what an earlier read carried, as much as `out` holds; wiped where it stood.
std::size_t hand_on_carried(std::span<char> out) {
  const std::size_t given = std::min(typed.carried_size, out.size());
  std::memcpy(out.data(), typed.carried, given);
  std::memmove(typed.carried, typed.carried + given, typed.carried_size - given);
  typed.carried_size -= given;
  wipe(typed.carried + typed.carried_size, given);
  return given;
}

// Reads what the console has of the line being typed, in its cooked mode (the console edits and
// echoes the line, and Enter ends it as "\r\n"), as UTF-16, and hands it on as UTF-8. A line
// that starts with Ctrl-Z (typed as Ctrl-Z and Enter) is the end of input. A read that Ctrl-C
// or Ctrl-Break cuts short brings nothing: the event's handler ends the program meanwhile, or,
// where the event is ignored, the read is tried again.
read_result read_console(HANDLE console, std::span<char> out) {
  if (typed.carried_size > 0) {
    return {hand_on_carried(out), 0};
  }
  wchar_t units[console_units];
  read_result result;
  for (;;) {
    const std::size_t held = typed.high_surrogate != 0 ? 1 : 0;
    units[0] = typed.high_surrogate;
    // A unit is at most three bytes of UTF-8 (a surrogate pair's two are four), so this many fit.
    const std::size_t wanted = std::clamp<std::size_t>(out.size() / 3, held + 1, console_units);
    DWORD got = 0;
    // The read waits for the typing: nothing the program moved last is left in a register.
    wipe_registers();
    if (ReadConsoleW(console, units + held, static_cast<DWORD>(wanted - held), &got, nullptr) ==
        0) {
      const DWORD error = GetLastError();
      if (error == ERROR_OPERATION_ABORTED) {
        continue;
      }
      result = {0, errno_of(error)};
      break;
    }
    if (got == 0) {
      continue;
    }
    typed.high_surrogate = 0;
    std::size_t count = held + got;
    if (typed.line_start && units[0] == 0x1A) {
      break;
    }
    if (IS_HIGH_SURROGATE(units[count - 1])) {
      typed.high_surrogate = units[--count];
      if (count == 0) {
        continue;
      }
    }
    typed.line_start = units[count - 1] == L'\n';
    const int length = static_cast<int>(count);
    const auto size = static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, units, length, nullptr, 0, nullptr, nullptr));
    if (size <= out.size()) {
      WideCharToMultiByte(CP_UTF8, 0, units, length, out.data(), static_cast<int>(size), nullptr,
                          nullptr);
      result = {size, 0};
    } else {
      typed.carried_size = static_cast<std::size_t>(
          WideCharToMultiByte(CP_UTF8, 0, units, length, typed.carried,
                              static_cast<int>(sizeof typed.carried), nullptr, nullptr));
      result = {hand_on_carried(out), 0};
    }
    break;
  }
  wipe(units, sizeof units);
  return result;
}

// Reads a file or a pipe. A pipe whose writer has closed it has reached the end of its input.
read_result read_file(HANDLE file, std::span<char> out) {
  DWORD got = 0;
  // The read may block: nothing the program moved last is left in a register meanwhile.
  wipe_registers();
  if (ReadFile(file, out.data(), static_cast<DWORD>(std::min(out.size(), most_per_call)), &got,
               nullptr) != 0) {
    return {got, 0};
  }
  const DWORD error = GetLastError();
  return {0, error == ERROR_BROKEN_PIPE ? 0 : errno_of(error)};
}

// Writes `size` bytes at `data` to the console, turned into UTF-16 a block of whole characters,
// at most `part` bytes, at a time; when `wiped` is set, each block is wiped once the console has
// taken it, and what is left after a failure is wiped too.
int write_console(HANDLE console, char* wiped, const char* data, std::size_t size,
                  std::size_t part) {
  wchar_t units[console_units];
  int result = 0;
  const std::size_t most = std::min(part, console_units);
  while (size > 0) {
    // The block ends before a character's first byte, so that no character is cut in two.
    std::size_t block = std::min(size, most);
    while (block < size && block > 0 && (static_cast<unsigned char>(data[block]) & 0xC0) == 0x80) {
      --block;
    }
    if (block == 0) {
      block = std::min(size, most);
    }
    const int count = MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(block), units,
                                          static_cast<int>(console_units));
    for (int done = 0; done < count && result == 0;) {
      DWORD written = 0;
      // The write may wait (a console held by a selection, say): no register keeps a secret.
      wipe_registers();
      if (WriteConsoleW(console, units + done, static_cast<DWORD>(count - done), &written,
                        nullptr) == 0 ||
          written == 0) {
        result = errno_of(GetLastError());
      }
      done += static_cast<int>(written);
    }
    if (result != 0) {
      break;
    }
    if (wiped != nullptr) {
      wipe(wiped, block);
      wiped += block;
    }
    data += block;
    size -= block;
  }
  wipe(units, sizeof units);
  if (wiped != nullptr) {
    wipe(wiped, size);
  }
  return result;
}

// Writes `size` bytes at `data` to a file or a pipe, at most `part` at a time, as write_console
// does for the console.
int write_file(HANDLE file, char* wiped, const char* data, std::size_t size, std::size_t part) {
  int result = 0;
  while (size > 0) {
    DWORD written = 0;
    // The write may block until a reader takes the bytes: nothing the program moved last is left
    // in a register meanwhile.
    wipe_registers();
    if (WriteFile(file, data, static_cast<DWORD>(std::min({size, part, most_per_call})), &written,
                  nullptr) == 0) {
      result = errno_of(GetLastError());
      break;
    }
    if (written == 0) {
      // A full pipe left in the non-blocking mode kept for LAN Manager (PIPE_NOWAIT), which
      // offers nothing to wait on: tried again a moment later.
      Sleep(1);
      continue;
    }
    if (wiped != nullptr) {
      wipe(wiped, written);
      wiped += written;
    }
    data += written;
    size -= written;
  }
  if (wiped != nullptr) {
    wipe(wiped, size);
  }
  return result;
}

int write_out(int fd, char* wiped, const char* data, std::size_t size, std::size_t part) {
  const HANDLE handle = handle_of(fd);
  return is_console(handle) ? write_console(handle, wiped, data, size, part)
                            : write_file(handle, wiped, data, size, part);
}

}  // namespace

read_result read_some(int fd, std::span<char> out) {
  const HANDLE handle = handle_of(fd);
  return is_console(handle) ? read_console(handle, out) : read_file(handle, out);
}

// A console's cooked read never takes past the end of its line. A disk file is read a block at
// a time and its pointer moved back over what was read past the line feed; anything else (a
// pipe) is read one byte at a time.
read_result read_within_line(int fd, std::span<char> out) {
  const HANDLE handle = handle_of(fd);
  if (is_console(handle)) {
    return read_console(handle, out);
  }
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
    return read_file(handle, out.first(std::min<std::size_t>(out.size(), 1)));
  }
  const read_result got = read_file(handle, out);
  const void* const found = std::memchr(out.data(), '\n', got.bytes);
  if (found == nullptr) {
    return got;
  }
  const auto line = static_cast<std::size_t>(static_cast<const char*>(found) - out.data()) + 1;
  const std::size_t past = got.bytes - line;
  wipe(out.data() + line, past);
  LARGE_INTEGER back{};
  back.QuadPart = -static_cast<LONGLONG>(past);
  if (past > 0 && SetFilePointerEx(handle, back, nullptr, FILE_CURRENT) == 0) {
    const int error = errno_of(GetLastError());
    wipe(out.data(), line);
    return {0, error};
  }
  return {line, 0};
}

int write_all(int fd, std::string_view bytes) {
  return write_out(fd, nullptr, bytes.data(), bytes.size(), bytes.size());
}

// A disk file takes what it is given without waiting for a reader; anything else, a pipe, a
// console or another character device (the null device among them, which Windows does not tell
// apart from the rest), is given 4 KiB at a time, as on Linux.
std::size_t wiped_part_for(int fd) {
  const HANDLE handle = handle_of(fd);
  const bool disk = handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
  return disk ? std::numeric_limits<std::size_t>::max() : std::size_t{4096};
}

int write_all_and_wipe(int fd, std::span<char> bytes, std::size_t part) {
  return write_out(fd, bytes.data(), bytes.data(), bytes.size(), part);
}

bool hung_up(int) {
  return false;
}

bool is_terminal(int fd) {
  return is_console(handle_of(fd));
}

const bool carriage_return_ends_lines = true;
