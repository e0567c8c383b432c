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
      room_(kept_room + largest_block_size) {
  refill(1);
  discard();
}

random_source::~random_source() {
  discard();
}

void random_source::discard() {
  wipe(std::span(room_.data(), end_));
  size_ = 0;
  next_ = kept_room;
  end_ = kept_room;
}

// Each block is at least as large as the one before, so it overwrites every byte that one held;
// the unread ones are moved out of its way first, byte by byte, and the rest of the kept room,
// which the draws before used, is wiped. A block smaller than a draw (a first block of a few
// bytes) is kept whole, with the one before it, until the draw fits.
void random_source::refill(std::size_t at_least) {
  do {
    std::uint8_t* const room = room_.data();
    const std::size_t kept = end_ - next_;
    const std::size_t to = kept_room - kept;
    for (std::size_t k = 0; k < kept; ++k) {
      room[to + k] = room[next_ + k];
    }
    wipe(room, to);
    size_ = size_ == 0 ? first_block_ : std::min(2 * size_, largest_block_size);
    end_ = kept_room + size_;
    fill_(std::span(room + kept_room, size_));
    next_ = to;
  } while (end_ - next_ < at_least);
}
