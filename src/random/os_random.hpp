// os_random.hpp — the operating system's cryptographically secure source of random bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Fills the whole of `out` from the operating system's CSPRNG: getrandom on Linux, which waits
// until the kernel's pool is ready (and /dev/urandom where the kernel lacks getrandom or a
// sandbox forbids it, see linux_random); arc4random_buf on macOS; BCryptGenRandom with the
// system's preferred generator on Windows; getentropy elsewhere. Throws std::system_error, or
// std::runtime_error, when the source cannot deliver, its message naming the call and the
// reason. Nothing seeds it. Each system's way is a file of its own, os_random_SYSTEM.cpp.
void fill_from_os(std::span<std::uint8_t> out);
