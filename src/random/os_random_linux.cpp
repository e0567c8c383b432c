// os_random_linux.cpp — random bytes from Linux's getrandom, with the random device after it.
#include "random/os_random.hpp"

#include <sys/random.h>

#include "random/linux_random.hpp"

void fill_from_os(std::span<std::uint8_t> out) {
  static linux_random source(getrandom, "/dev/urandom", "/dev/random");
  source.fill(out);
}
