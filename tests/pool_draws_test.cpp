// pool_draws_test.cpp — the draws of a pool: exactly uniform, and the bytes their method takes.
#include "random/pool_draws.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "random/os_random.hpp"
#include "support/chi_square.hpp"
#include "support/scripted_random.hpp"

namespace {

// Every number of 16 bits is split, as if each were drawn once: each tuple of digits must then
// come from exactly floor(2^16 / bound^count) kept numbers. A wrong threshold, a digit taken
// from the wrong bits or a low part carried wrongly makes some tuple come up more often.
TEST(pool_draws, keeps_exactly_as_many_numbers_for_every_tuple) {
  constexpr unsigned bits = 16;
  const std::uint32_t bounds[] = {2, 3, 9, 10, 52, 100, 255, 256};
  for (const std::uint32_t bound : bounds) {
    SCOPED_TRACE(bound);
    const draw_plan plan = plan_draws(bound, bits);
    std::uint64_t tuples = 1;
    for (unsigned k = 0; k < plan.count; ++k) {
      tuples *= bound;
    }
    ASSERT_LE(tuples, std::uint64_t{1} << bits);
    ASSERT_GT(tuples * bound, std::uint64_t{1} << bits) << "a plan carries as many as fit";

    std::vector<std::uint64_t> seen(tuples);
    std::uint8_t digits[bits];
    for (std::uint64_t r = 0; r < (std::uint64_t{1} << bits); ++r) {
      if (!split_into_draws(r, plan, digits, plan.count)) {
        continue;
      }
      std::uint64_t tuple = 0;
      for (unsigned k = 0; k < plan.count; ++k) {
        ASSERT_LT(digits[k], bound);
        tuple = tuple * bound + digits[k];
      }
      ++seen[tuple];
    }
    const std::uint64_t each = (std::uint64_t{1} << bits) / tuples;
    for (std::uint64_t tuple = 0; tuple < tuples; ++tuple) {
      ASSERT_EQ(seen[tuple], each) << "tuple " << tuple;
    }
  }
}

// The byte at offset `at` of a game, spread so that no short stretch repeats.
std::uint8_t mixed_byte(std::uint64_t at) {
  at += 0x9E3779B97F4A7C15u;
  at = (at ^ (at >> 30)) * 0xBF58476D1CE4E5B9u;
  at = (at ^ (at >> 27)) * 0x94D049BB133111EBu;
  return static_cast<std::uint8_t>((at ^ (at >> 31)) >> 56);
}

// Draws filled in pieces of many sizes, so that tries split across pieces and blocks: each value
// and each pair of neighbours must come up equally often. A draw kept twice, or a digit that
// leans on the one before it, shows in the pairs.
TEST(pool_draws, filled_draws_are_uniform_and_independent) {
  random_source random(fill_from_os);
  const std::uint32_t bounds[] = {2, 9, 10, 52, 256};
  const std::size_t pieces[] = {1, 2, 5, 16, 17, 1000, 4099};
  for (const std::uint32_t bound : bounds) {
    SCOPED_TRACE(bound);
    const std::size_t pairs = std::max<std::size_t>(200000, bound * bound * 20);
    std::vector<std::uint8_t> drawn;
    for (std::size_t piece = 0; drawn.size() < 2 * pairs + 1; ++piece) {
      std::vector<std::uint8_t> more(pieces[piece % std::size(pieces)]);
      fill_below(random, bound, more);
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

// With a bound of 2, 4, 16 or 256, bound^count is 2^56 itself: no try is rejected, and the draws
// of a try are the bits, the pairs of bits, the nibbles or the bytes of its seven bytes, the
// first byte's most significant first. A try's draws beyond those wanted are dropped.
TEST(pool_draws, filled_draws_of_a_power_of_two_are_the_bits_of_the_bytes_in_order) {
  const std::size_t pieces[] = {1, 3, 7, 13, 56, 100};
  for (const unsigned bits : {1u, 2u, 4u, 8u}) {
    const std::uint32_t bound = 1u << bits;
    const std::size_t per_byte = 8 / bits;
    const std::size_t per_try = 7 * per_byte;
    for (std::size_t skip = 0; skip < 7; ++skip) {
      SCOPED_TRACE("bound " + std::to_string(bound) + " after " + std::to_string(skip) + " bytes");
      random_source random = scripted(mixed_byte);
      pass_over(skip, random);
      // Past the block ends at 256, 768 and 1792, each try split differently by them.
      std::size_t at = skip;
      for (std::size_t piece = 0; at < 2000; ++piece) {
        std::vector<std::uint8_t> out(pieces[piece % std::size(pieces)]);
        fill_below(random, bound, out);
        for (std::size_t k = 0; k < out.size(); ++k) {
          const unsigned shift = 8 - bits * static_cast<unsigned>(k % per_byte + 1);
          ASSERT_EQ(out[k], (mixed_byte(at + k / per_byte) >> shift) & (bound - 1))
              << "draw " << k << " of a piece starting at byte " << at;
        }
        at += 7 * ((out.size() + per_try - 1) / per_try);
      }
      EXPECT_EQ(random(), mixed_byte(at)) << "the next byte is the first of the next try";
    }
  }
}

// Worked out by hand: a try is kept when r * P mod 2^56 is at least 2^56 mod P, with
// P = bound^count; a try of zeros leaves 0, so every bound but a power of two rejects it, and a
// try of 0xFF bytes gives every draw its largest value.
TEST(pool_draws, filled_draws_reject_the_tries_their_method_rejects) {
  const std::vector<std::uint8_t> ones(7, 0xFF);
  std::vector<std::uint8_t> zeros_then_ones(14, 0xFF);
  std::fill_n(zeros_then_ones.begin(), 7, 0x00);
  std::vector<std::uint8_t> half_then_ones = zeros_then_ones;
  half_then_ones[0] = 0x80;
  const struct {
    std::uint32_t bound;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> expected;
    const char* why;
  } cases[] = {
      {10,
       0,
       {0, 0, 0, 0, 0, 0, 1},
       std::vector<std::uint8_t>(16, 0),
       "r = 1: 10^16 is at least 2^56 mod 10^16, kept, sixteen digits 0"},
      {10, 0, half_then_ones, std::vector<std::uint8_t>(16, 9),
       "r = 2^55: 2^55 * 10^16 mod 2^56 = 0, rejected; then the largest digits"},
      {52, 0, zeros_then_ones, std::vector<std::uint8_t>(9, 51), "zeros rejected, nine draws"},
      {52, 0, zeros_then_ones, {51}, "zeros rejected when fewer draws are wanted than a try holds"},
      {52, 252, zeros_then_ones, std::vector<std::uint8_t>(9, 51),
       "zeros rejected across the end of the first block"},
      {52, 250, zeros_then_ones, {51}, "zeros rejected across the end, one draw wanted"},
      {9, 253, ones, std::vector<std::uint8_t>(17, 8), "a kept try across the end"},
      {1, 0, {}, {0, 0, 0}, "a bound of 1 gives zeros and takes no byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    random_source random = scripted(placed(c.at, c.bytes));
    pass_over(c.at, random);
    std::vector<std::uint8_t> out(c.expected.size());
    fill_below(random, c.bound, out);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(random(), marker) << "took the bytes of its tries and no more";
  }
}

// Pool draws by their method, written plainly: each try is seven bytes taken one at a time, r
// the number they spell with the first byte most significant. With P = bound^count, count the
// most draws for which P <= 2^56, the try is kept when r * P mod 2^56 is at least 2^56 mod P,
// and its draws are then the count digits, in base `bound` and the most significant first, of
// floor(r * P / 2^56). A try's draws beyond the `n` wanted are dropped. Adds the bytes it took
// to `taken`.
std::vector<std::uint8_t> plain_fill(random_source& random, std::uint32_t bound, std::size_t n,
                                     std::size_t& taken) {
  constexpr std::uint64_t range = std::uint64_t{1} << 56;
  unsigned count = 0;
  std::uint64_t power = 1;
  while (power <= range / bound) {
    power *= bound;
    ++count;
  }
  std::vector<std::uint8_t> out;
  while (out.size() < n) {
    std::uint64_t r = 0;
    for (int k = 0; k < 7; ++k) {
      r = r << 8 | random();
    }
    taken += 7;
    // r * power as high * 2^56 + low, from halves of 28 bits whose products all fit.
    constexpr std::uint64_t half_mask = (std::uint64_t{1} << 28) - 1;
    const std::uint64_t r_high = r >> 28;
    const std::uint64_t r_low = r & half_mask;
    const std::uint64_t p_high = power >> 28;
    const std::uint64_t p_low = power & half_mask;
    const std::uint64_t middle = r_high * p_low + r_low * p_high;
    const std::uint64_t low_sum = r_low * p_low + ((middle & half_mask) << 28);
    const std::uint64_t high = r_high * p_high + (middle >> 28) + (low_sum >> 56);
    const std::uint64_t low = low_sum & (range - 1);
    if (low < range % power) {
      continue;
    }
    std::vector<std::uint8_t> digits(count);
    std::uint64_t rest = high;
    for (unsigned k = count; k-- > 0;) {
      digits[k] = static_cast<std::uint8_t>(rest % bound);
      rest /= bound;
    }
    for (unsigned k = 0; k < count && out.size() < n; ++k) {
      out.push_back(digits[k]);
    }
  }
  return out;
}

// Every bound a pool can have, each try split differently by the block ends, and whole tries of
// zeros among the mixed ones, which every bound but a power of two rejects: straddling a block
// end, at the end of a piece and in the middle of one.
TEST(pool_draws, filled_draws_match_their_method_draw_for_draw) {
  const std::size_t pieces[] = {1, 2, 3, 5, 8, 9, 16, 17, 50, 57, 100};
  for (std::uint32_t bound = 2; bound <= 256; ++bound) {
    for (std::size_t skip = 0; skip < 7; ++skip) {
      SCOPED_TRACE("bound " + std::to_string(bound) + " after " + std::to_string(skip) + " bytes");
      const auto byte_at = [skip, bound](std::size_t at) {
        const bool zero_try = at >= skip && mixed_byte((at - skip) / 7 * 257 + bound) % 2 == 0;
        return zero_try ? std::uint8_t{0} : mixed_byte(at);
      };
      random_source batched = scripted(byte_at);
      random_source plain = scripted(byte_at);
      pass_over(skip, batched, plain);
      std::size_t taken = skip;
      for (std::size_t piece = 0; taken < 2000; ++piece) {
        std::vector<std::uint8_t> out(pieces[piece % std::size(pieces)]);
        fill_below(batched, bound, out);
        ASSERT_EQ(out, plain_fill(plain, bound, out.size(), taken)) << "piece " << piece;
      }
      EXPECT_EQ(batched(), plain()) << "both took the same bytes";
    }
  }
}

}  // namespace
