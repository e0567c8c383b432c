// wipe.hpp — clearing memory that held a secret, in a way the compiler cannot leave out.
#pragma once

#include <cstddef>
#include <span>

// Sets `size` bytes at `data` to zero. Unlike memset on memory that is not read again, the
// stores always happen: the C library's explicit_bzero or memset_s where it has one, otherwise
// memset followed by a compiler barrier.
void wipe(void* data, std::size_t size) noexcept;

template <class T>
void wipe(std::span<T> bytes) noexcept {
  wipe(static_cast<void*>(bytes.data()), bytes.size_bytes());
}
