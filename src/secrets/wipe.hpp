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

// Wipes a local array when it goes out of scope, however the scope is left.
class wiped_on_exit {
 public:
  template <class T, std::size_t N>
  explicit wiped_on_exit(T (&array)[N]) : data_(array), size_(sizeof array) {}
  ~wiped_on_exit() { wipe(data_, size_); }
  wiped_on_exit(const wiped_on_exit&) = delete;
  wiped_on_exit& operator=(const wiped_on_exit&) = delete;

 private:
  void* data_;
  std::size_t size_;
};
