// pool_draws.cpp — the draws of a pool, seven random bytes a try split by their plan.
#include "random/pool_draws.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr unsigned try_bytes = 7;

// The plan of every bound from 2 to 256, worked out when the program is compiled: the two
// divisions of plan_draws would otherwise cost more than the draws of a short password.
constexpr std::array<draw_plan, 257> plans = [] {
  std::array<draw_plan, 257> table{};
  for (std::uint32_t bound = 2; bound <= 256; ++bound) {
    table[bound] = plan_draws(bound, 8 * try_bytes);
  }
  return table;
}();

}  // namespace

// Seven bytes a try, each split into as many draws as it carries (split_into_draws): nine
// letters, sixteen digits or seventeen symbols, so that a draw takes little more than the bits it
// needs. Draws a try yields beyond `out` are dropped.
void fill_below(random_source& random, std::uint32_t bound, std::span<std::uint8_t> out) {
  if (bound <= 1) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    return;
  }
  static_assert(try_bytes <= random_source::longest_draw, "a try is read in one piece");
  const draw_plan& plan = plans[bound];
  std::size_t done = 0;
  while (done < out.size()) {
    // Seven bytes at least, a try across the end of the block among them: no byte of a try is
    // held while the block is refilled. Each try is split straight into `out`, of its digits as
    // many as fit; a rejected try is overwritten by the next. No draw is kept anywhere else, such
    // as on the stack.
    const std::span<const std::uint8_t> run = random.unread(try_bytes);
    const std::uint8_t* p = run.data();
    const std::uint8_t* const last_try = run.data() + run.size() - try_bytes;
    while (p <= last_try && done < out.size()) {
      std::uint64_t r = 0;
      for (unsigned k = 0; k < try_bytes; ++k) {
        r = r << 8 | *p++;
      }
      const unsigned kept =
          static_cast<unsigned>(std::min<std::size_t>(plan.count, out.size() - done));
      done += split_into_draws(r, plan, out.data() + done, kept) ? kept : 0;
    }
    random.skip(static_cast<std::size_t>(p - run.data()));
  }
}
