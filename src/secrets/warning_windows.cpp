// warning_windows.cpp — a warning line written piece by piece to the handle of a descriptor.
#include "secrets/warning.hpp"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "secrets/wipe_registers.hpp"

namespace {

// Writes all of `text` to `handle`; false once a write fails.
bool write_all(HANDLE handle, std::string_view text) {
  DWORD written = 0;
  while (!text.empty()) {
    if (WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) == 0 ||
        written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

}  // namespace

void write_warning(int fd, std::initializer_list<std::string_view> pieces) noexcept {
  const std::intptr_t number = fd < 0 ? -1 : _get_osfhandle(fd);
  if (number == -1 || number == -2) {
    return;
  }
  // The C runtime hands the handle out as an integer.
  const auto handle = reinterpret_cast<HANDLE>(number);  // NOLINT(performance-no-int-to-ptr)
  wipe_registers();
  if (write_all(handle, "snorkelbun: warning: ") &&
      std::all_of(pieces.begin(), pieces.end(),
                  [handle](std::string_view piece) { return write_all(handle, piece); })) {
    write_all(handle, "\n");
  }
}
