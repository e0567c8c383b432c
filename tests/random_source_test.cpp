// random_source_test.cpp — bounded draws are exactly uniform, and bytes come as the filler gives.
#include "random/random_source.hpp"
#include "random/os_random.hpp"
#include "random/pool_draws.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "support/chi_square.hpp"
#include "support/scripted_random.hpp"

namespace {

// A byte-modulo draw (byte % 52) gives the first 48 values 5/256 and the last four 4/256; these
// sample sizes make that and every smaller bias of the kind a rejection-free draw would show
// stand far beyond the limit, while an exact draw stays under it.
TEST(random_source, bounded_draws_are_uniform) {
  random_source random(fill_from_os);
  const std::uint32_t bounds[] = {2, 3, 9, 10, 52, 100, 255, 256, 257, 1000, 65535, 65537};
  for (const std::uint32_t bound : bounds) {
    SCOPED_TRACE(bound);
    const std::uint64_t samples = std::max<std::uint64_t>(200000, bound * 40ull);
    std::vector<std::uint64_t> observed(bound);
    for (std::uint64_t i = 0; i < samples; ++i) {
      const std::uint32_t value = random.below(bound);
      ASSERT_LT(value, bound);
      ++observed[value];
    }
    const std::vector<double> expected(bound, static_cast<double>(samples) / bound);
    EXPECT_LT(chi_square(observed, expected), chi_square_limit(bound - 1));
  }
}

// Large bounds, such as the shuffle of the largest game uses, checked in 256 equal-width
// buckets, and the top end of the 32-bit range.
TEST(random_source, large_bounded_draws_are_uniform) {
  random_source random(fill_from_os);
  const std::uint32_t bounds[] = {3000001, 16777216, 16777217, 4294967295u};
  constexpr std::uint64_t buckets = 256;
  constexpr std::uint64_t samples = 512000;
  for (const std::uint32_t bound : bounds) {
    SCOPED_TRACE(bound);
    std::vector<std::uint64_t> observed(buckets);
    for (std::uint64_t i = 0; i < samples; ++i) {
      const std::uint32_t value = random.below(bound);
      ASSERT_LT(value, bound);
      ++observed[value * buckets / bound];
    }
    // A bucket holds the values v with floor(v * buckets / bound) == b.
    std::vector<double> expected(buckets);
    for (std::uint64_t b = 0; b < buckets; ++b) {
      const std::uint64_t first = (b * bound + buckets - 1) / buckets;
      const std::uint64_t end = ((b + 1) * bound + buckets - 1) / buckets;
      expected[b] = static_cast<double>(samples) * static_cast<double>(end - first) / bound;
    }
    EXPECT_LT(chi_square(observed, expected), chi_square_limit(buckets - 1));
  }
}

// The blocks of a game grow from 256 bytes to 16 KiB, and the game after discard() starts with
// 256 bytes again: the tests of draws across block ends rely on where the blocks end.
TEST(random_source, takes_blocks_from_256_bytes_doubling_to_16_kib_and_again_from_256_each_game) {
  std::uint8_t next = 0;
  std::vector<std::size_t> sizes;
  random_source random([&next, &sizes](std::span<std::uint8_t> out) {
    sizes.push_back(out.size());
    for (std::uint8_t& byte : out) {
      byte = next++;
    }
  });
  EXPECT_EQ(sizes, std::vector<std::size_t>{256}) << "the constructor's check";
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(random(), static_cast<std::uint8_t>(i)) << "across block boundaries";
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{256, 256, 512, 1024, 2048}));
  for (std::size_t i = 3000; i < 40000; ++i) {
    random();
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{256, 256, 512, 1024, 2048, 4096, 8192, 16384, 16384}));
  random.discard();
  random();
  EXPECT_EQ(sizes.back(), 256u) << "a fresh game";
  EXPECT_EQ(random.below(0), 0u);
  EXPECT_EQ(random.below(1), 0u);
}

// Between the command line's passwords, forget_drawn() keeps the block: the next draw takes the
// byte after the last one drawn, and no block is taken for it; discard() starts a fresh one.
TEST(random_source, forget_drawn_goes_on_with_the_next_unread_byte_of_the_block) {
  std::uint32_t next = 0;
  std::vector<std::size_t> sizes;
  random_source random([&next, &sizes](std::span<std::uint8_t> out) {
    sizes.push_back(out.size());
    for (std::uint8_t& byte : out) {
      byte = static_cast<std::uint8_t>(next++ % 251);
    }
  });
  const std::uint32_t first = static_cast<std::uint32_t>(random_source::first_block_size);
  pass_over(100, random);
  random.forget_drawn();
  EXPECT_EQ(random(), (first + 100) % 251);
  random.forget_drawn();
  random.forget_drawn();
  EXPECT_EQ(random(), (first + 101) % 251) << "forgetting twice skips nothing";
  EXPECT_EQ(sizes, (std::vector<std::size_t>{256, 256})) << "the constructor's and one more";
  random.discard();
  EXPECT_EQ(random(), (2 * first) % 251) << "a fresh block";
  EXPECT_EQ(sizes, (std::vector<std::size_t>{256, 256, 256}));
}

// A source of bytes that are never 0, each its offset in the game mod 251 plus one, which notes
// where the block it was handed last lies and, at each call, the six bytes in front of that block
// as the source left them there: the room where a refill keeps the bytes of a draw across the end
// of the block before (six at most, one fewer than a try of the pool draws).
struct watched_room {
  static constexpr std::size_t front = 6;
  const std::uint8_t* block = nullptr;
  std::size_t size = 0;
  std::vector<std::vector<std::uint8_t>> fronts;

  random_source source() {
    return random_source([this, at = std::size_t{0}](std::span<std::uint8_t> out) mutable {
      if (out.size() == random_source::first_block_size) {
        at = 0;
      }
      fronts.emplace_back(out.data() - front, out.data());
      block = out.data();
      size = out.size();
      for (std::uint8_t& byte : out) {
        byte = static_cast<std::uint8_t>(at++ % 251 + 1);
      }
    });
  }

  // The bytes from `from` bytes in front of the block to its end.
  std::vector<std::uint8_t> from_front(std::size_t from) const {
    return {block - from, block + size};
  }
};

// The bytes a refill keeps in front of the next block, for a draw across the end of the block,
// are wiped as the bytes of the block are: once drawn, by forget_drawn() (the three bytes a draw
// of four kept, and the block's first byte it took; the rest of the block stays unread); by
// discard(), with the whole block; and by the next refill, which leaves in front of its block
// only the bytes it keeps itself (six kept for a try of the pool draws, then one for a draw of
// two bytes: five zeros and that one).
TEST(random_source, the_bytes_kept_in_front_of_a_block_are_wiped_like_the_blocks) {
  const std::vector<std::uint8_t> none(watched_room::front, 0);
  {
    SCOPED_TRACE("forget_drawn");
    watched_room room;
    random_source random = room.source();
    pass_over(first_block_bytes - 3, random);
    random.below(4294967295u);
    random.forget_drawn();
    const std::vector<std::uint8_t> left = room.from_front(watched_room::front);
    EXPECT_EQ(std::vector<std::uint8_t>(left.begin(), left.begin() + watched_room::front), none);
    EXPECT_EQ(left[watched_room::front], 0) << "the block's first byte, drawn";
    EXPECT_EQ(std::count(left.begin() + watched_room::front + 1, left.end(), 0), 0)
        << "the unread bytes";
  }
  {
    SCOPED_TRACE("discard");
    watched_room room;
    random_source random = room.source();
    pass_over(first_block_bytes - 3, random);
    random.below(4294967295u);
    random.discard();
    const std::vector<std::uint8_t> left = room.from_front(watched_room::front);
    EXPECT_EQ(std::count(left.begin(), left.end(), 0), static_cast<std::ptrdiff_t>(left.size()));
  }
  {
    SCOPED_TRACE("the next refill");
    watched_room room;
    random_source random = room.source();
    pass_over(first_block_bytes - 6, random);
    std::uint8_t seven[7];
    fill_below(random, 256, seven);
    pass_over(2 * first_block_bytes - 2, random);
    random.below(65536);
    ASSERT_EQ(room.fronts.size(), 4u) << "the constructor's block and three of the game";
    std::vector<std::uint8_t> six_kept;
    for (std::size_t o = first_block_bytes - 6; o < first_block_bytes; ++o) {
      six_kept.push_back(static_cast<std::uint8_t>(o % 251 + 1));
    }
    EXPECT_EQ(room.fronts[2], six_kept) << "the first refill keeps six";
    std::vector<std::uint8_t> expected = none;
    expected.back() = static_cast<std::uint8_t>((3 * first_block_bytes - 1) % 251 + 1);
    EXPECT_EQ(room.fronts[3], expected);
  }
}

// Worked out by hand from the method: a try of L bytes spells r, the first byte the most
// significant; the draw is floor(r * bound / 2^L), unless r * bound mod 2^L is below
// 2^L mod bound, when the try is rejected and the next one taken. A bound of 2^L gives r itself,
// a bound of 2^L - 1 gives r - 1. A byte-order slip in putting the bytes together changes each.
TEST(random_source, below_gives_the_draws_its_bytes_stand_for) {
  const struct {
    std::uint32_t bound;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
    std::uint32_t expected;
    const char* why;
  } cases[] = {
      {1000, 1, {0x12, 0x34}, 71, "0x1234 * 1000 / 2^16"},
      {1000, 0, {0x12, 0x34}, 71, "the same as the first draw of a game, which takes a block"},
      {16777216, 1, {0x12, 0x34, 0x56}, 0x123456, "three bytes"},
      {16777216, 254, {0x12, 0x34, 0x56}, 0x123456, "three bytes across the first block's end"},
      {4294967295u, 1, {0x12, 0x34, 0x56, 0x78}, 0x12345677, "four bytes"},
      {4294967295u, 253, {0x12, 0x34, 0x56, 0x78}, 0x12345677, "four bytes across the end"},
      {256, 255, {0x9C}, 0x9C, "the last byte of the first block"},
      {3, 1, {0x00, 0xAB}, 2, "0 * 3 is below 256 mod 3 = 1: rejected; 0xAB * 3 = 0x201"},
      {65535, 254, {0x00, 0x00, 0x12, 0x34}, 0x1233, "a rejected try at the end of the block"},
      {65535, 255, {0x00, 0x00, 0x12, 0x34}, 0x1233, "a rejected try across the end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    random_source random = scripted(placed(c.at, c.bytes));
    pass_over(c.at, random);
    EXPECT_EQ(random.below(c.bound), c.expected);
    EXPECT_EQ(random(), marker) << "took the bytes of its tries and no more";
  }
}

}  // namespace
