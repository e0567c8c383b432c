// descriptor_io_posix.cpp — read and write retried through signals, short writes and O_NONBLOCK,
// on Linux and macOS.
#include "console/descriptor_io.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "secrets/wipe.hpp"
#include "secrets/wipe_registers.hpp"

#if defined(__APPLE__)
#include <sys/select.h>
#else
#include <poll.h>
#endif

namespace {

bool would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// Waits until `fd` can be read from (or written to): ready data, the end of input, or an error
// all count, since the read or write that follows tells them apart. Returns 0 or an errno.
// macOS's poll does not support devices, a terminal among them, so select serves there.
int wait_until_ready(int fd, bool for_writing) {
  for (;;) {
    wipe_registers();
#if defined(__APPLE__)
    if (fd >= FD_SETSIZE) {
      return EINVAL;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    const int ready = select(fd + 1, for_writing ? nullptr : &set, for_writing ? &set : nullptr,
                             nullptr, nullptr);
#else
    pollfd watched{fd, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
    const int ready = poll(&watched, 1, -1);
#endif
    if (ready >= 0) {
      return 0;
    }
    if (errno != EINTR) {
      return errno;
    }
  }
}

}  // namespace

read_result read_some(int fd, std::span<char> out) {
  for (;;) {
    // The read may block: nothing the program moved last is left in a register meanwhile.
    wipe_registers();
    const ssize_t got = read(fd, out.data(), out.size());
    if (got >= 0) {
      return {static_cast<std::size_t>(got), 0};
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (!would_block(error)) {
      return {0, error};
    }
    if (const int wait_error = wait_until_ready(fd, false)) {
      return {0, wait_error};
    }
  }
}

// The one place that knows how a file is sought on this system: fstat tells a regular file, and
// lseek moves its offset back over what was read past the line.
read_result read_within_line(int fd, std::span<char> out) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    return read_some(fd, out.first(std::min<std::size_t>(out.size(), 1)));
  }
  const read_result got = read_some(fd, out);
  const void* const found = std::memchr(out.data(), '\n', got.bytes);
  if (found == nullptr) {
    return got;
  }
  const auto line = static_cast<std::size_t>(static_cast<const char*>(found) - out.data()) + 1;
  const std::size_t past = got.bytes - line;
  wipe(out.data() + line, past);
  if (past > 0 && lseek(fd, -static_cast<off_t>(past), SEEK_CUR) < 0) {
    const int error = errno;
    wipe(out.data(), line);
    return {0, error};
  }
  return {line, 0};
}

namespace {

// Writes `size` bytes at `data`, handing write() at most `part` at a time; when `wiped` is set,
// each part is wiped as soon as write() has taken it, and what is left after a failure is wiped
// too.
int write_out(int fd, char* wiped, const char* data, std::size_t size, std::size_t part) {
  int result = 0;
  while (size > 0) {
    // The write may block until a reader takes the bytes: nothing the program moved last is left
    // in a register meanwhile.
    wipe_registers();
    const ssize_t written = write(fd, data, std::min(size, part));
    if (written > 0) {
      const auto taken = static_cast<std::size_t>(written);
      if (wiped != nullptr) {
        wipe(wiped, taken);
        wiped += taken;
      }
      data += taken;
      size -= taken;
      continue;
    }
    // A write that took nothing is waited out like one that would block.
    const int error = written == 0 ? EAGAIN : errno;
    if (error == EINTR) {
      continue;
    }
    if (!would_block(error)) {
      result = error;
      break;
    }
    if (const int wait_error = wait_until_ready(fd, true)) {
      result = wait_error;
      break;
    }
  }
  if (wiped != nullptr) {
    wipe(wiped, size);
  }
  return result;
}

}  // namespace

int write_all(int fd, std::string_view bytes) {
  return write_out(fd, nullptr, bytes.data(), bytes.size(), bytes.size());
}

// On Linux a pipe's write of up to 4 KiB (PIPE_BUF) is all or nothing, so that while it blocks
// the reader has none of it; a terminal or a socket may have taken part of it.
std::size_t wiped_part_for(int fd) {
  constexpr std::size_t waiting_part = 4096;
  struct stat target {};
  if (fstat(fd, &target) != 0) {
    return waiting_part;
  }
  struct stat null {};
  const bool takes_whole =
      S_ISREG(target.st_mode) || (S_ISCHR(target.st_mode) && stat("/dev/null", &null) == 0 &&
                                  S_ISCHR(null.st_mode) && target.st_rdev == null.st_rdev);
  return takes_whole ? std::numeric_limits<std::size_t>::max() : waiting_part;
}

int write_all_and_wipe(int fd, std::span<char> bytes, std::size_t part) {
  return write_out(fd, bytes.data(), bytes.data(), bytes.size(), part);
}

bool hung_up(int fd) {
#if defined(__APPLE__)
  static_cast<void>(fd);
  return false;
#else
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, 0) == 1 && (watched.revents & POLLHUP) != 0;
#endif
}

bool is_terminal(int fd) {
  return isatty(fd) != 0;
}

const bool carriage_return_ends_lines = false;
