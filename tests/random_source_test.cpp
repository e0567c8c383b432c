// random_source_test.cpp — bounded draws are exactly uniform, and bytes come as the filler gives.
#include "platform/random_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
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

// Draws filled in pieces of many sizes, so that tries split across pieces and blocks: each value
// and each pair of neighbours must come up equally often. A draw kept twice, or a digit that
// leans on the one before it, shows in the pairs.
TEST(random_source, filled_draws_are_uniform_and_independent) {
  random_source random = os_random_source();
  const std::uint32_t bounds[] = {2, 9, 10, 52, 256};
  const std::size_t pieces[] = {1, 2, 5, 16, 17, 1000, 4099};
  for (const std::uint32_t bound : bounds) {
    SCOPED_TRACE(bound);
    const std::size_t pairs = std::max<std::size_t>(200000, bound * bound * 20);
    std::vector<std::uint8_t> drawn;
    for (std::size_t piece = 0; drawn.size() < 2 * pairs + 1; ++piece) {
      std::vector<std::uint8_t> more(pieces[piece % std::size(pieces)]);
      random.fill_below(bound, more);
      drawn.insert(drawn.end(), more.begin(), more.end());
    }
    std::vector<std::uint64_t> values(bound);
    std::vector<std::uint64_t> neighbours(bound * bound);
    for (std::size_t k = 0; k < 2 * pairs; ++k) {
      ASSERT_LT(drawn[k], bound);
      ++values[drawn[k]];
      if (k % 2 == 0) {
        ++neighbours[drawn[k] * bound + drawn[k + 1]];
      }
    }
    EXPECT_LT(chi_square(values, std::vector<double>(bound, 2.0 * pairs / bound)),
              chi_square_limit(bound - 1));
    EXPECT_LT(chi_square(neighbours, std::vector<double>(bound * bound, static_cast<double>(pairs) /
                                                                            bound / bound)),
              chi_square_limit(bound * bound - 1));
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
