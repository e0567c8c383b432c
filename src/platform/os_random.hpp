// os_random.hpp — the operating system's cryptographically secure source of random bytes.
#pragma once

#include <cstdint>
#include <span>

// Fills the whole of `out` from the operating system's CSPRNG: getrandom on Linux, which waits
// until the kernel's pool is ready; arc4random_buf on macOS; getentropy elsewhere. Throws
// std::system_error when the source cannot deliver. Nothing seeds it.
void fill_from_os(std::span<std::uint8_t> out);
