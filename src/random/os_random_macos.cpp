// os_random_macos.cpp — random bytes from macOS's arc4random_buf, which cannot fail.
#include "random/os_random.hpp"

#include <cstdlib>

void fill_from_os(std::span<std::uint8_t> out) {
  arc4random_buf(out.data(), out.size());
}
