// random_source.cpp — the block of random bytes, refilled in place and wiped after each game.
#include "random/random_source.hpp"

#include <algorithm>
#include <random>
#include <utility>

#include "secrets/wipe.hpp"

static_assert(std::uniform_random_bit_generator<random_source>,
              "a random source is a uniform random bit generator of single bytes");

random_source::random_source(filler fill, std::size_t first_block)
    : fill_(std::move(fill)),
      first_block_(std::clamp<std::size_t>(first_block, 1, largest_block_size)),
      block_(largest_block_size) {
  refill();
  discard();
}

random_source::~random_source() {
  discard();
}

void random_source::discard() {
  wipe(std::span(block_.data(), size_));
  size_ = 0;
  next_ = 0;
}

// Each block is at least as large as the one before, so it overwrites every byte that one held.
void random_source::refill() {
  size_ = size_ == 0 ? first_block_ : std::min(2 * size_, largest_block_size);
  fill_(std::span(block_.data(), size_));
  next_ = 0;
}
