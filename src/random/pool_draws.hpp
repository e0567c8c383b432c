// pool_draws.hpp — the batched draws of a pool: several uniform draws below one small bound out of
// one random number.
#pragma once

#include <cstdint>
#include <span>

#include "random/random_source.hpp"

// How one random number of `bits` bits is split into `count` draws below `bound`: count is the
// most draws whose bound^count still fits in 2^bits, and threshold is 2^bits mod bound^count.
struct draw_plan {
  std::uint32_t bound;
  unsigned bits;
  unsigned count;
  std::uint64_t threshold;
};

// The plan for `bound` (2 to 256) and `bits` (8 to 56).
constexpr draw_plan plan_draws(std::uint32_t bound, unsigned bits) {
  const std::uint64_t range = std::uint64_t{1} << bits;
  unsigned count = 0;
  std::uint64_t product = 1;
  while (product <= range / bound) {
    product *= bound;
    ++count;
  }
  return {bound, bits, count, range % product};
}

// Lemire's multiply-and-reject method with the bound P = bound^count, its result read as count
// digits in base `bound`: multiplying the low part by `bound` again and again yields the digits
// of floor(r * P / 2^bits) from the most significant on and leaves r * P mod 2^bits, so keeping
// r only when that is at least 2^bits mod P makes the digits exactly uniform and independent.
// Writes the first `kept` (at most plan.count) of the digits to `out` and returns true when r
// (uniform below 2^bits) is kept; returns false when it is rejected, `out` then holding nothing
// of use. The digits past `kept` are worked out for the rejection test and dropped.
inline bool split_into_draws(std::uint64_t r, const draw_plan& plan, std::uint8_t* out,
                             unsigned kept) {
  const std::uint64_t low_mask = (std::uint64_t{1} << plan.bits) - 1;
  std::uint64_t low = r;
  for (unsigned k = 0; k < plan.count; ++k) {
    const std::uint64_t m = low * plan.bound;
    if (k < kept) {
      out[k] = static_cast<std::uint8_t>(m >> plan.bits);
    }
    low = m & low_mask;
  }
  return low >= plan.threshold;
}

// Fills `out` with exactly uniform, independent draws below `bound` (at most 256) from `random`,
// by the plan for seven bytes a try: fewer bytes than that many calls of random.below(bound).
void fill_below(random_source& random, std::uint32_t bound, std::span<std::uint8_t> out);
