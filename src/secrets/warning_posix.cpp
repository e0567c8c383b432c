// warning_posix.cpp — a warning line written piece by piece with write(2), retried through signals.
#include "secrets/warning.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "secrets/wipe_registers.hpp"

namespace {

// Writes all of `text` on `fd`; false once a write fails.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

void write_warning(int fd, std::initializer_list<std::string_view> pieces) noexcept {
  if (fd < 0) {
    return;
  }
  wipe_registers();
  if (write_all(fd, "snorkelbun: warning: ") &&
      std::all_of(pieces.begin(), pieces.end(),
                  [fd](std::string_view piece) { return write_all(fd, piece); })) {
    write_all(fd, "\n");
  }
}
