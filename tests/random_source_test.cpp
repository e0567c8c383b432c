// random_source_test.cpp — bounded draws are exactly uniform, and bytes come as the filler gives.
#include "platform/random_source.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "support/chi_square.hpp"

namespace {

// A byte-modulo draw (byte % 52) gives the first 48 values 5/256 and the last four 4/256; these
// sample sizes make that and every smaller bias of the kind a rejection-free draw would show
// stand far beyond the limit, while an exact draw stays under it.
TEST(random_source, bounded_draws_are_uniform) {
  random_source random = os_random_source();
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
  random_source random = os_random_source();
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

// fill_below() must give exactly the draws below() gives, from the same bytes: any other
// result, or a different number of bytes taken, shows up as a mismatch here or in a later draw.
TEST(random_source, filling_draws_as_below_does) {
  const auto counting = [] {
    return random_source([next = std::uint8_t{7}](std::span<std::uint8_t> out) mutable {
      for (std::uint8_t& byte : out) {
        byte = next;
        next = static_cast<std::uint8_t>(next * 5 + 3);
      }
    });
  };
  const struct {
    std::uint32_t bound;
    std::size_t count;
  } cases[] = {{0, 10}, {1, 10}, {2, 700}, {9, 1000}, {10, 1}, {52, 5000}, {255, 300}, {256, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    random_source for_fill = counting();
    random_source for_below = counting();
    std::vector<std::uint8_t> filled(c.count);
    for_fill.fill_below(c.bound, filled);
    for (std::size_t k = 0; k < c.count; ++k) {
      ASSERT_EQ(filled[k], for_below.below(c.bound)) << "draw " << k;
    }
    EXPECT_EQ(for_fill(), for_below()) << "both took the same number of bytes";
  }
}

TEST(random_source, takes_bytes_from_its_filler_in_order) {
  std::uint8_t next = 0;
  random_source random([&next](std::span<std::uint8_t> out) {
    for (std::uint8_t& byte : out) {
      byte = next++;
    }
  });
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(random(), static_cast<std::uint8_t>(i)) << "across block boundaries";
  }
  EXPECT_EQ(random.below(0), 0u);
  EXPECT_EQ(random.below(1), 0u);
}

}  // namespace
