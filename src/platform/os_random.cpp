// os_random.cpp — random bytes from the operating system's CSPRNG, on each system its own way.
#include "platform/os_random.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <system_error>

#if defined(__linux__)
#include <sys/random.h>
#elif defined(__APPLE__)
#include <cstdlib>
#else
#include <unistd.h>
#endif

void fill_from_os(std::span<std::uint8_t> out) {
#if defined(__linux__)
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    done += static_cast<std::size_t>(got);
  }
#elif defined(__APPLE__)
  arc4random_buf(out.data(), out.size());
#else
  // getentropy hands out at most 256 bytes per call.
  for (std::size_t done = 0; done < out.size();) {
    const std::size_t chunk = std::min<std::size_t>(256, out.size() - done);
    if (getentropy(out.data() + done, chunk) != 0) {
      throw std::system_error(errno, std::generic_category(), "getentropy");
    }
    done += chunk;
  }
#endif
}
