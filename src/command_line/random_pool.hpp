// random_pool.hpp — the operating system's random bytes taken many passwords at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "random/random_source.hpp"
#include "secrets/locked_pages.hpp"

// A filler for the random source of the command line's passwords: it takes `pool_size` bytes
// from `fill` at once (one system call for many small passwords instead of one each) and hands
// them out in order, wiping each byte from the pool as it hands it out, so that the pool holds
// only bytes no password has been given yet. A request as large as the pool is filled straight
// from `fill`. The pool lives in locked pages, wiped when it is freed.
class random_pool {
 public:
  static constexpr std::size_t pool_size = std::size_t{16} * 1024;

  explicit random_pool(random_source::filler fill) : fill_(std::move(fill)) {}
  random_pool(const random_pool&) = delete;
  random_pool& operator=(const random_pool&) = delete;

  void fill(std::span<std::uint8_t> out);

 private:
  random_source::filler fill_;
  secret_vector<std::uint8_t> pool_;
  // pool_[next_, pool_.size()) has not been handed out; the rest is zeros.
  std::size_t next_ = 0;
};
