// random_source.cpp — the block of random bytes (refilled in place, wiped after each game) and
// the batched draws of a pool.
#include "random/random_source.hpp"

#include <algorithm>
#include <utility>

#include "random/pool_draws.hpp"
#include "secrets/wipe.hpp"

random_source::random_source(filler fill) : fill_(std::move(fill)), block_(largest_block_size) {
  refill();
  discard();
}

random_source::~random_source() {
  discard();
}

void random_source::discard() {
  wipe(std::span(block_.data(), size_));
  size_ = 0;
  next_ = 0;
}

// Each block is at least as large as the one before, so it overwrites every byte that one held.
void random_source::refill() {
  size_ = size_ == 0 ? first_block_size : std::min(2 * size_, largest_block_size);
  fill_(std::span(block_.data(), size_));
  next_ = 0;
}

// Seven bytes a try, each split into as many draws as it carries (split_into_draws): nine
// letters, sixteen digits or seventeen symbols, so that a draw takes little more than the bits it
// needs. Draws a try yields beyond `out` are dropped.
void random_source::fill_below(std::uint32_t bound, std::span<std::uint8_t> out) {
  if (bound <= 1) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    return;
  }
  constexpr unsigned try_bytes = 7;
  const draw_plan plan = plan_draws(bound, 8 * try_bytes);
  std::uint8_t spare[8 * try_bytes];
  const wiped_on_exit spare_wiped(spare);
  std::size_t done = 0;
  // Splits r straight into `out` while a whole try fits, else into `spare`, of which only what
  // fits is kept; a rejected try is overwritten by the next.
  const auto split = [&](std::uint64_t r) {
    const std::size_t room = out.size() - done;
    if (room >= plan.count) {
      done += split_into_draws(r, plan, out.data() + done) ? plan.count : 0;
    } else if (split_into_draws(r, plan, spare)) {
      std::copy_n(spare, room, out.begin() + static_cast<std::ptrdiff_t>(done));
      done += room;
    }
  };
  while (done < out.size()) {
    const std::span<const std::uint8_t> run = unread();
    if (run.size() < try_bytes) {
      std::uint64_t r = 0;
      for (unsigned k = 0; k < try_bytes; ++k) {
        r = r << 8 | (*this)();
      }
      split(r);
      continue;
    }
    const std::uint8_t* p = run.data();
    const std::uint8_t* const last_try = run.data() + run.size() - try_bytes;
    while (p <= last_try && done < out.size()) {
      std::uint64_t r = 0;
      for (unsigned k = 0; k < try_bytes; ++k) {
        r = r << 8 | p[k];
      }
      p += try_bytes;
      split(r);
    }
    skip(static_cast<std::size_t>(p - run.data()));
  }
}
