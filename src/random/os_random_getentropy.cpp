// os_random_getentropy.cpp — random bytes from getentropy, on the Unix systems other than Linux
// and macOS.
#include "random/os_random.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <system_error>

void fill_from_os(std::span<std::uint8_t> out) {
  // getentropy hands out at most 256 bytes per call.
  for (std::size_t done = 0; done < out.size();) {
    const std::size_t chunk = std::min<std::size_t>(256, out.size() - done);
    if (getentropy(out.data() + done, chunk) != 0) {
      throw std::system_error(errno, std::generic_category(), "getentropy");
    }
    done += chunk;
  }
}
