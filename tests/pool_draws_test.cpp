// pool_draws_test.cpp — splitting one random number into draws is exactly uniform.
#include "random/pool_draws.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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
      if (!split_into_draws(r, plan, digits)) {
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

}  // namespace
