// random_source.cpp — the block of random bytes, refilled in place and wiped after each game.
#include "random/random_source.hpp"

#include <algorithm>
#include <random>
#include <utility>

#include "secrets/wipe.hpp"

static_assert(std::uniform_random_bit_generator<random_source>,
              "a random source is a uniform random bit generator of single bytes");

random_source::random_source(filler fill)
    : fill_(std::move(fill)), room_(kept_room + largest_block_size) {
  refill();
  discard();
}

random_source::~random_source() {
  discard();
}

void random_source::forget_drawn() {
  wipe(std::span(room_.data() + wiped_to_, next_ - wiped_to_));
  wiped_to_ = next_;
}

void random_source::discard() {
  wipe(std::span(room_.data(), end_));
  size_ = 0;
  next_ = wiped_to_ = end_ = kept_room;
}

// Each block is at least as large as the one before, so it overwrites every byte that one held;
// the unread ones are moved out of its way first, byte by byte, and the rest of the kept room,
// which the draws before used, is wiped.
void random_source::refill() {
  std::uint8_t* const room = room_.data();
  const std::size_t kept = end_ - next_;
  const std::size_t to = kept_room - kept;
  for (std::size_t k = 0; k < kept; ++k) {
    room[to + k] = room[next_ + k];
  }
  wipe(room, to);
  size_ = size_ == 0 ? first_block_size : std::min(2 * size_, largest_block_size);
  end_ = kept_room + size_;
  fill_(std::span(room + kept_room, size_));
  next_ = wiped_to_ = to;
}
