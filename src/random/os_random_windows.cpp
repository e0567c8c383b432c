// os_random_windows.cpp — random bytes from Windows' preferred generator, BCryptGenRandom.
#include "random/os_random.hpp"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// Why BCryptGenRandom failed, in words for the statuses it is documented to return, and the
// status itself.
std::string reason(NTSTATUS status) {
  const auto code = static_cast<unsigned long>(status);
  char hex[16];
  const std::to_chars_result end = std::to_chars(hex, std::end(hex), code, 16);
  std::string number = "NTSTATUS 0x" + std::string(hex, end.ptr);
  switch (code) {
    case 0xC0000008ul:
      return "invalid handle (" + number + ")";
    case 0xC000000Dul:
      return "invalid parameter (" + number + ")";
    default:
      return number;
  }
}

}  // namespace

void fill_from_os(std::span<std::uint8_t> out) {
  // The system's preferred generator (no algorithm handle), which needs no opening and is
  // seeded by the system; a call takes at most a ULONG's count of bytes.
  for (std::size_t done = 0; done < out.size();) {
    const std::size_t chunk = std::min<std::size_t>(out.size() - done, ULONG{1} << 30);
    const NTSTATUS status = BCryptGenRandom(nullptr, out.data() + done, static_cast<ULONG>(chunk),
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
      throw std::runtime_error("BCryptGenRandom: " + reason(status));
    }
    done += chunk;
  }
}
