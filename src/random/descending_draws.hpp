// descending_draws.hpp — uniform draws below a bound that falls by one after each draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "random/random_source.hpp"

// Draws below bound, bound - 1, bound - 2, ... in turn, as a Fisher-Yates shuffle asks for
// them: each draw takes the same bytes and gives the same result as random_source::below with
// that bound, but the rejection threshold 2^L mod bound of each bound follows from the one
// before with an addition instead of a division. With 2^L = q * b + t, the next bound b - 1 has
// 2^L = q * (b - 1) + (q + t), so its threshold is q + t reduced below b - 1, which takes one
// subtraction at most once q < b - 1: for every bound above 256. The bounds of one byte, where q
// is large and the reduction would take many subtractions, read 256 mod b from a table instead.
class descending_draws;

namespace descending_draws_detail {
// 256 mod b for every bound b of one byte (0 for b = 0).
struct one_byte_table {
  std::uint8_t of[257];
};
constexpr one_byte_table make_one_byte_table() {
  one_byte_table table{};
  for (unsigned b = 1; b <= 256; ++b) {
    table.of[b] = static_cast<std::uint8_t>(256 % b);
  }
  return table;
}
inline constexpr one_byte_table one_byte_thresholds = make_one_byte_table();
}  // namespace descending_draws_detail

class descending_draws {
 public:
  descending_draws(random_source& random, std::uint32_t first_bound)
      : random_(random), bound_(first_bound) {
    start_width();
  }

  // Makes the next `count` draws, handing each in turn to `take`, so that a caller that uses
  // each draw at once (the shuffle) keeps none of them in memory.
  template <class Take>
  void each(std::size_t count, Take&& take) {
    std::size_t done = 0;
    while (done < count) {
      if (bound_ <= 1) {
        take(std::uint32_t{0});
        ++done;
        bound_ = 0;
        continue;
      }
      done += next_of_this_width(count - done, take);
      if (done < count && bound_ > 1 && random_source::bytes_for(bound_) == bytes_) {
        // Fewer than four bytes were left in the block: one draw across its end, which below()
        // reads whole from the block once it is refilled.
        take(random_.below(bound_));
        ++done;
        step_down(bound_, quotient_, threshold_);
      }
      if (bound_ > 1 && random_source::bytes_for(bound_) != bytes_) {
        start_width();
      }
    }
  }

 private:
  // The byte count, quotient and threshold of the current bound, found afresh.
  void start_width() {
    if (bound_ <= 1) {
      return;
    }
    bytes_ = random_source::bytes_for(bound_);
    const std::uint64_t range = std::uint64_t{1} << (8 * bytes_);
    quotient_ = range / bound_;
    threshold_ = range % bound_;
  }

  // The quotient and threshold of bound - 1 from those of `bound`, which it then becomes; a
  // bound of one byte needs only the threshold.
  static void step_down(std::uint32_t& bound, std::uint64_t& quotient, std::uint64_t& threshold) {
    --bound;
    if (bound <= 0x100) {
      threshold = descending_draws_detail::one_byte_thresholds.of[bound];
      return;
    }
    threshold += quotient;
    while (threshold >= bound) {
      threshold -= bound;
      ++quotient;
    }
  }

  // Makes up to `count` draws from the unread bytes while four of them are left and the bound
  // keeps its byte count. Returns how many draws it made.
  template <class Take>
  std::size_t next_of_this_width(std::size_t count, Take& take) {
    switch (bytes_) {
      case 1:
        return draws_of_width<1>(count, take);
      case 2:
        return draws_of_width<2>(count, take);
      case 3:
        return draws_of_width<3>(count, take);
      default:
        return draws_of_width<4>(count, take);
    }
  }

  // next_of_this_width for draws of `bytes` bytes, whose shifts are then constants: a shift by
  // a variable takes one register on x86 for itself, and the loop has few to spare (one fewer
  // made the compiler keep an element of the shuffle on the stack during its swap). The state
  // lives in locals meanwhile, so that what `take` stores need not be taken to change it.
  template <unsigned bytes, class Take>
  std::size_t draws_of_width(std::size_t count, Take& take) {
    const std::span<const std::uint8_t> run = random_.unread();
    if (run.size() < 4) {
      return 0;
    }
    const std::uint8_t* p = run.data();
    const std::uint8_t* const last_four = run.data() + run.size() - 4;
    constexpr unsigned bits = 8 * bytes;
    constexpr std::uint64_t low_mask = (std::uint64_t{1} << bits) - 1;
    // The smallest bound of this byte count is one above the range of one byte fewer.
    constexpr std::uint32_t width_floor = bytes == 1 ? 1 : std::uint32_t{1} << (bits - 8);
    std::uint32_t bound = bound_;
    std::uint64_t quotient = quotient_;
    std::uint64_t threshold = threshold_;
    std::size_t done = 0;
    while (done < count && p <= last_four && bound > width_floor) {
      const std::uint64_t m = std::uint64_t{random_source::four_bytes(p) >> (32 - bits)} * bound;
      p += bytes;
      if ((m & low_mask) < threshold) {
        continue;
      }
      take(static_cast<std::uint32_t>(m >> bits));
      ++done;
      step_down(bound, quotient, threshold);
    }
    random_.skip(static_cast<std::size_t>(p - run.data()));
    bound_ = bound;
    quotient_ = quotient;
    threshold_ = threshold;
    return done;
  }

  random_source& random_;
  std::uint32_t bound_;
  unsigned bytes_ = 1;
  std::uint64_t quotient_ = 0;
  std::uint64_t threshold_ = 0;
};
