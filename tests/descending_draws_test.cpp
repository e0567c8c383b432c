// descending_draws_test.cpp — draws below a falling bound match below(), byte for byte.
#include "random/descending_draws.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/scripted_random.hpp"

namespace {

// The fewest whole bytes whose range covers `bound`, 1 for the bounds below 2.
std::size_t width_of(std::uint64_t bound) {
  std::size_t bytes = 1;
  while (bound > std::uint64_t{1} << (8 * bytes)) {
    ++bytes;
  }
  return bytes;
}

bool is_power_of_two(std::uint64_t n) {
  return n != 0 && (n & (n - 1)) == 0;
}

// Draws `draws` times from `first_bound` down, `batch` at a time, after `skip` bytes, both with
// descending_draws and with below() on a second source of the same bytes, and compares them up
// to the first that differs; returns the draws of descending_draws.
std::vector<std::uint32_t> expect_same_as_below(random_source& for_descending,
                                                random_source& for_below, std::uint32_t first_bound,
                                                std::uint32_t draws, std::size_t batch,
                                                std::size_t skip) {
  pass_over(skip, for_descending, for_below);
  descending_draws positions(for_descending, first_bound);
  std::vector<std::uint32_t> all;
  std::vector<std::uint32_t> drawn(batch);
  std::uint32_t bound = first_bound;
  for (std::uint32_t done = 0; done < draws;) {
    const std::uint32_t count = std::min<std::uint32_t>(draws - done, batch);
    std::size_t at = 0;
    positions.each(count, [&drawn, &at](std::uint32_t draw) { drawn[at++] = draw; });
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint32_t plain = for_below.below(bound);
      all.push_back(drawn[k]);
      if (drawn[k] != plain) {
        ADD_FAILURE() << "draw " << done + k << ", bound " << bound << ": " << drawn[k]
                      << " where below() gives " << plain;
        return all;
      }
      bound = bound == 0 ? 0 : bound - 1;
    }
    done += count;
  }
  EXPECT_EQ(for_descending(), for_below()) << "both took the same number of bytes";
  return all;
}

// A threshold carried wrongly from one bound to the next, or a byte count kept past the bound
// where it changes, makes some draw differ from below() or take a different number of bytes,
// which then shifts every later draw. Bytes taken first move the block ends against the draws.
TEST(descending_draws, give_what_below_gives_from_the_same_bytes) {
  struct run {
    std::uint32_t first_bound;
    std::uint32_t draws;
    std::size_t batch;
    std::size_t skip;
    std::string why;
  };
  std::vector<run> cases = {
      {300, 300, 256, 0, "from two bytes to one, down to bound 1 and 0"},
      {12, 20, 1, 0, "one at a time, past the end of the bounds"},
      {65600, 400, 7, 0, "from three bytes to two at 65536"},
      {16777300, 400, 33, 0, "from four bytes to three at 16777216"},
      {3000001, 200000, 256, 0, "the largest game's shuffle, across many blocks"},
      {4294967295u, 1000, 256, 0, "the top of the 32-bit range"},
      {4294967295u, 1000, 256, 1, "four bytes a draw across every block end, one byte in"},
      {4294967295u, 1000, 256, 2, "two bytes in"},
      {4294967295u, 1000, 9, 3, "three bytes in"},
  };
  // Across every power of two. Just above 2^7, 2^15, 2^23 and 2^31, the largest of each byte
  // count, 2^L mod bound is nearly half the range, so that many tries are rejected there.
  for (unsigned k = 1; k < 32; ++k) {
    const std::uint32_t power = std::uint32_t{1} << k;
    const std::uint32_t above = std::min<std::uint32_t>(power - 1, 300);
    cases.push_back(
        {power + above, 2 * above + 2, 256, k % 4,
         "across 2^" + std::to_string(k) + ", from " + std::to_string(above) + " above it"});
  }
  for (const run& c : cases) {
    SCOPED_TRACE(c.why);
    random_source for_descending = seeded(c.first_bound + c.skip);
    random_source for_below = seeded(c.first_bound + c.skip);
    expect_same_as_below(for_descending, for_below, c.first_bound, c.draws, c.batch, c.skip);
  }
}

// Worked out by hand from the method: a try of L bytes spells r, the first byte the most
// significant; a bound of 2^L gives r itself, 2^L - 1 gives r - 1, and 2^L - 2 gives r - 1 when
// r is below 2^(L - 1); a try of zeros is rejected by every bound but a power of two. A
// byte-order slip in putting the bytes together changes each.
TEST(descending_draws, give_the_draws_their_bytes_stand_for) {
  const std::vector<std::uint8_t> three_twice = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  const std::vector<std::uint8_t> four_twice = {0x12, 0x34, 0x56, 0x78, 0x1A, 0x2B, 0x3C, 0x4D};
  const struct {
    std::uint32_t first_bound;
    std::size_t skip;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> expected;
    const char* why;
  } cases[] = {
      {65536, 0, {0x12, 0x34, 0xAB, 0xCD}, {0x1234, 0xABCC}, "two bytes a draw"},
      {16777216, 0, three_twice, {0x123456, 0x789ABB}, "three bytes"},
      {16777216,
       255,
       three_twice,
       {0x123456, 0x789ABB},
       "the first draw across the first block's end"},
      {4294967295u, 0, four_twice, {0x12345677, 0x1A2B3C4C}, "four bytes"},
      {4294967295u, 254, four_twice, {0x12345677, 0x1A2B3C4C}, "the first draw across the end"},
      {4294967295u, 250, four_twice, {0x12345677, 0x1A2B3C4C}, "the second draw across the end"},
      {65535, 0, {0x00, 0x00, 0x12, 0x34}, {0x1233}, "zeros rejected, the next try taken"},
      {65535, 255, {0x00, 0x00, 0x12, 0x34}, {0x1233}, "zeros rejected across the end"},
      {3, 253, {0x00, 0xAB, 0x80}, {2, 1}, "zeros rejected in the last bytes of a block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    random_source random = scripted(placed(c.skip, c.bytes));
    pass_over(c.skip, random);
    descending_draws positions(random, c.first_bound);
    std::vector<std::uint32_t> drawn;
    positions.each(c.expected.size(), [&drawn](std::uint32_t draw) { drawn.push_back(draw); });
    EXPECT_EQ(drawn, c.expected);
    EXPECT_EQ(random(), marker) << "took the bytes of its tries and no more";
  }
}

// The tries for draws from `first_bound` down: 0xFF bytes, which every bound keeps as its
// largest value, but zeros at each power of two, which keeps them as 0, and two tries of zeros
// before the kept one at each bound next to a power of two, which rejects them. `at` holds where
// each draw's first try starts.
struct laid_out_draws {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint32_t> expected;
  std::vector<std::size_t> at;
};

laid_out_draws lay_out(std::uint32_t first_bound, std::uint32_t draws) {
  laid_out_draws out;
  std::uint64_t bound = first_bound;
  for (std::uint32_t k = 0; k < draws; ++k, bound = bound == 0 ? 0 : bound - 1) {
    out.at.push_back(out.bytes.size());
    const std::size_t width = width_of(bound);
    if (bound <= 1) {
      out.expected.push_back(0);
    } else if (is_power_of_two(bound)) {
      out.bytes.insert(out.bytes.end(), width, 0x00);
      out.expected.push_back(0);
    } else {
      if (is_power_of_two(bound + 1) || is_power_of_two(bound - 1)) {
        out.bytes.insert(out.bytes.end(), 2 * width, 0x00);
      }
      out.bytes.insert(out.bytes.end(), width, 0xFF);
      out.expected.push_back(static_cast<std::uint32_t>(bound - 1));
    }
  }
  return out;
}

// At each power of two the threshold carried down to it must be exactly 0, and at the bounds
// next to it the rejections must fall where below() puts them. The tries are laid out by hand
// from just above every power of two, and each try around it is also made to start one, two or
// three bytes before the end of the first block, where the draws go one at a time and may
// straddle the block end.
TEST(descending_draws, carry_the_threshold_exactly_to_every_power_of_two) {
  for (unsigned k = 1; k < 32; ++k) {
    const std::uint32_t power = std::uint32_t{1} << k;
    for (const std::uint32_t first_bound : {power + 1, power + 2}) {
      const std::uint32_t draws = first_bound - power + 3;
      const laid_out_draws tries = lay_out(first_bound, draws);
      const std::size_t draw_above = first_bound - power - 1;
      const std::size_t width_above = width_of(power + 1);
      // Where the tries around the power of two start, to be put in a block's last bytes: the
      // two rejected ones and the kept one just above it, and the one at it.
      const std::size_t starts[] = {tries.at[draw_above], tries.at[draw_above] + width_above,
                                    tries.at[draw_above] + 2 * width_above,
                                    tries.at[draw_above + 1]};
      std::vector<std::size_t> skips = {0};
      for (const std::size_t start : starts) {
        for (std::size_t left = 1; left <= 3; ++left) {
          skips.push_back(first_block_bytes - left - start);
        }
      }
      for (const std::size_t skip : skips) {
        for (const std::size_t batch : {std::size_t{1}, std::size_t{256}}) {
          SCOPED_TRACE("from " + std::to_string(first_bound) + " after " + std::to_string(skip) +
                       " bytes, " + std::to_string(batch) + " at a time");
          const auto byte_at = [&tries, skip](std::size_t at) {
            if (at < skip) {
              return std::uint8_t{0};
            }
            // After the tries, bytes that tell how far a source has read.
            return at - skip < tries.bytes.size() ? tries.bytes[at - skip]
                                                  : static_cast<std::uint8_t>(at * 7 + 1);
          };
          random_source for_descending = scripted(byte_at);
          random_source for_below = scripted(byte_at);
          EXPECT_EQ(
              expect_same_as_below(for_descending, for_below, first_bound, draws, batch, skip),
              tries.expected);
        }
      }
    }
  }
}

}  // namespace
