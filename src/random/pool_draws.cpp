// pool_draws.cpp — the draws of a pool, seven random bytes a try split by their plan.
#include "random/pool_draws.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "secrets/wipe.hpp"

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
  const draw_plan& plan = plans[bound];
  std::uint8_t spare[8 * try_bytes];
  const wiped_on_exit spare_wiped(spare);
  std::size_t done = 0;
  // The try spelled by the next seven bytes of `next_byte`, the first the most significant; it
  // is split straight into `out` while a whole try fits, else into `spare`, of which only what
  // fits is kept; a rejected try is overwritten by the next.
  const auto split_try = [&](auto next_byte) {
    std::uint64_t r = 0;
    for (unsigned k = 0; k < try_bytes; ++k) {
      r = r << 8 | next_byte();
    }
    const std::size_t room = out.size() - done;
    if (room >= plan.count) {
      done += split_into_draws(r, plan, out.data() + done) ? plan.count : 0;
    } else if (split_into_draws(r, plan, spare)) {
      std::copy_n(spare, room, out.begin() + static_cast<std::ptrdiff_t>(done));
      done += room;
    }
  };
  while (done < out.size()) {
    const std::span<const std::uint8_t> run = random.unread();
    if (run.size() < try_bytes) {
      // A try across the end of the block.
      split_try([&random] { return random(); });
      continue;
    }
    const std::uint8_t* p = run.data();
    const std::uint8_t* const last_try = run.data() + run.size() - try_bytes;
    while (p <= last_try && done < out.size()) {
      split_try([&p] { return *p++; });
    }
    random.skip(static_cast<std::size_t>(p - run.data()));
  }
}
