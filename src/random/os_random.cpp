// os_random.cpp — random bytes from the operating system's CSPRNG, on each system its own way.
#include "random/os_random.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <system_error>

#if defined(__linux__)
#include <sys/random.h>

#include "random/linux_random.hpp"
#elif defined(__APPLE__)
#include <cstdlib>
#else
#include <unistd.h>
#endif

#if defined(__linux__)

void fill_from_os(std::span<std::uint8_t> out) {
  static linux_random source(getrandom, "/dev/urandom", "/dev/random");
  source.fill(out);
}

#elif defined(__APPLE__)

void fill_from_os(std::span<std::uint8_t> out) {
  arc4random_buf(out.data(), out.size());
}

#else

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

#endif
