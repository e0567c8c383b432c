// descending_draws_test.cpp — draws below a falling bound match below(), byte for byte.
#include "platform/descending_draws.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace {

// A source of seeded bytes, so that two sources give the same stream.
random_source seeded(std::uint64_t seed) {
  return random_source([x = seed](std::span<std::uint8_t> out) mutable {
    for (std::uint8_t& byte : out) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      byte = static_cast<std::uint8_t>(x >> 24);
    }
  });
}

// A threshold carried wrongly from one bound to the next, or a byte count kept past the bound
// where it changes, makes some draw differ from below() or take a different number of bytes,
// which then shifts every later draw.
TEST(descending_draws, give_what_below_gives_from_the_same_bytes) {
  const struct {
    std::uint32_t first_bound;
    std::uint32_t draws;
    std::size_t batch;
    const char* why;
  } cases[] = {
      {300, 300, 256, "from two bytes to one, down to bound 1 and 0"},
      {12, 20, 1, "one at a time, past the end of the bounds"},
      {65600, 400, 7, "from three bytes to two at 65536"},
      {16777300, 400, 33, "from four bytes to three at 16777216"},
      {3000001, 200000, 256, "the largest game's shuffle, across many blocks"},
      {4294967295u, 1000, 256, "the top of the 32-bit range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    random_source for_descending = seeded(c.first_bound);
    random_source for_below = seeded(c.first_bound);
    descending_draws positions(for_descending, c.first_bound);
    std::vector<std::uint32_t> drawn(c.batch);
    std::uint32_t bound = c.first_bound;
    for (std::uint32_t done = 0; done < c.draws;) {
      const std::uint32_t count = std::min<std::uint32_t>(c.draws - done, c.batch);
      positions.next(std::span<std::uint32_t>(drawn.data(), count));
      for (std::uint32_t k = 0; k < count; ++k) {
        ASSERT_EQ(drawn[k], for_below.below(bound)) << "bound " << bound;
        bound = bound == 0 ? 0 : bound - 1;
      }
      done += count;
    }
    EXPECT_EQ(for_descending(), for_below()) << "both took the same number of bytes";
  }
}

}  // namespace
