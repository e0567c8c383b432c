// random_source.hpp — random bytes taken in blocks, with exactly uniform bounded draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "secrets/locked_pages.hpp"

// A uniform random bit generator of single bytes. The bytes come in blocks from a filler: the
// operating system's CSPRNG in the program (fill_from_os, which main() passes), a scripted or
// seeded one in tests. Blocks start small, so a short game asks the kernel for little, and grow to
// a cap, so a large one, or many passwords of the command line, make few system calls. Each block
// overwrites the one before in the same memory; forget_drawn() wipes the bytes drawn so far and
// discard() every byte, so that no random byte outlives the password it was drawn for. A draw of
// several bytes across the end of a block is read in one piece: the bytes the block has left for
// it are moved to just before the next block, which the filler then writes, so that none of them
// sits in a register (which the filler may save on the stack) during the call.
class random_source {
 public:
  using result_type = std::uint8_t;
  // Fills the whole span with random bytes, or throws.
  using filler = std::function<void(std::span<std::uint8_t>)>;

  // The size of the first block, and of the block the constructor takes; each later block is
  // twice the one before, up to the largest.
  static constexpr std::size_t first_block_size = 256;
  static constexpr std::size_t largest_block_size = std::size_t{16} * 1024;

  // Takes one block at once and wipes it, so that a filler that cannot deliver fails here.
  explicit random_source(filler fill);
  ~random_source();
  random_source(const random_source&) = delete;
  random_source& operator=(const random_source&) = delete;

  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xFF; }

  // The next random byte. A refill comes once a block, so its call is marked unlikely here and
  // below: the compiler then keeps it out of the loops that draw byte after byte.
  result_type operator()() {
    if (next_ == end_) [[unlikely]] {
      refill();
    }
    return room_[next_++];
  }

  // Wipes every byte drawn so far; the unread ones stay for the next draws, from the same block.
  // The command line's passwords follow one another so, each a few dozen bytes of the block.
  void forget_drawn();

  // Wipes the block, drawn and unread bytes alike; the next draw takes a fresh block of the
  // smallest size. The dialogue does so after each game, so that nothing random waits in memory
  // while the next game's questions are asked.
  void discard();

  // A uniform whole number from 0 to bound - 1, exactly; 0 when bound is 0 or 1.
  std::uint32_t below(std::uint32_t bound);

 private:
  // The draw algorithms that read the block directly, a run of draws at a time.
  friend class descending_draws;
  friend void fill_below(random_source& random, std::uint32_t bound, std::span<std::uint8_t> out);

  // The fewest whole bytes (1 to 4) whose range covers `bound`: what one try of below() takes.
  static constexpr unsigned bytes_for(std::uint32_t bound) {
    return bound <= 0x100 ? 1 : bound <= 0x10000 ? 2 : bound <= 0x1000000 ? 3 : 4;
  }

  // The next `count` bytes (1 to 4) as one number, the first byte the most significant.
  std::uint64_t take(unsigned count);

  // The most bytes a draw reads in one piece: a try of the pool draws takes seven.
  static constexpr std::size_t longest_draw = 7;

  // The unread bytes, at least `at_least` of them (1 to longest_draw) in one piece, after a
  // refill when fewer are left: one that keeps those left in front of the new block. A loop over
  // many draws reads them through a local pointer, then moves past those it used with skip().
  std::span<const std::uint8_t> unread(std::size_t at_least = 1) {
    if (end_ - next_ < at_least) [[unlikely]] {
      refill();
    }
    return {room_.data() + next_, end_ - next_};
  }
  void skip(std::size_t used) { next_ += used; }

  // The number whose bytes are p[0] to p[3], p[0] the most significant.
  static std::uint32_t four_bytes(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
  }

  // Takes the next block, the unread bytes kept: moved to the end of the room in front of the
  // block, which holds nothing else. Every block holds a whole draw.
  void refill();
  static_assert(first_block_size >= longest_draw, "one refill leaves a whole draw unread");

  // The room in front of the block for the bytes a refill keeps, fewer than longest_draw; eight,
  // so that the block starts on a boundary of eight bytes.
  static constexpr std::size_t kept_room = 8;
  static_assert(longest_draw <= kept_room, "the kept room holds what a refill keeps");

  filler fill_;
  // Room for the kept bytes and the largest block, taken once, in locked pages of its own: a
  // block grows in place, from offset kept_room, and is never moved.
  secret_vector<std::uint8_t> room_;
  // The size of the current block, 0 before the first one and after discard().
  std::size_t size_ = 0;
  // room_[next_, end_) is unread: the bytes kept in front of the block, then the block's own.
  // Everything before wiped_to_ is zeros; room_[wiped_to_, next_) has been drawn since.
  std::size_t next_ = kept_room;
  std::size_t wiped_to_ = kept_room;
  std::size_t end_ = kept_room;
};

// Lemire's multiply-and-reject method on the fewest whole bytes whose range 2^L covers the
// bound: r * bound, with r uniform in [0, 2^L), spreads every result over exactly
// floor(2^L / bound) or one more values of r, told apart by the low L bits of the product;
// rejecting a low part below 2^L mod bound leaves exactly floor(2^L / bound) values of r for
// every result, so what remains is exactly uniform. The division that finds 2^L mod bound is
// only needed when the low part is small, which for small bounds is rare.
inline std::uint32_t random_source::below(std::uint32_t bound) {
  if (bound <= 1) {
    return 0;
  }
  const unsigned bytes = bytes_for(bound);
  const unsigned bits = 8 * bytes;
  const std::uint64_t low_mask = (std::uint64_t{1} << bits) - 1;
  std::uint64_t m = take(bytes) * bound;
  if ((m & low_mask) < bound) {
    const std::uint64_t threshold = (low_mask + 1) % bound;
    while ((m & low_mask) < threshold) {
      m = take(bytes) * bound;
    }
  }
  return static_cast<std::uint32_t>(m >> bits);
}

// While the block holds four more bytes they are read at once; near its end, the `count` bytes
// are read one at a time once they are all unread.
inline std::uint64_t random_source::take(unsigned count) {
  if (end_ - next_ >= 4) [[likely]] {
    const std::uint8_t* b = room_.data() + next_;
    next_ += count;
    return four_bytes(b) >> (32 - 8 * count);
  }
  const std::uint8_t* b = unread(count).data();
  next_ += count;
  std::uint64_t r = 0;
  for (unsigned k = 0; k < count; ++k) {
    r = (r << 8) | b[k];
  }
  return r;
}
