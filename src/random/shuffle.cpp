// shuffle.cpp — Fisher-Yates over a list of one-byte elements, its positions drawn in batches.
#include "random/shuffle.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "random/descending_draws.hpp"
#include "secrets/wipe.hpp"

// Fisher-Yates: each position from the last down to the second takes a uniformly chosen element
// from those not yet placed, which makes every order equally likely. The positions do not depend
// on the swaps, so they are drawn a batch at a time and then swapped: the swaps of a batch can
// then wait on memory all at once instead of one after another. Draws and swaps keep the order
// they would have one by one.
void shuffle(std::span<char> elements, random_source& random) {
  const std::size_t n = elements.size();
  if (n < 2) {
    return;
  }
  descending_draws positions(random, static_cast<std::uint32_t>(n));
  constexpr std::size_t batch = 256;
  std::uint32_t drawn[batch];
  const wiped_on_exit drawn_wiped(drawn);
  char* const p = elements.data();
  for (std::size_t last = n - 1; last > 0;) {
    const std::size_t count = std::min(batch, last);
    positions.next(std::span<std::uint32_t>(drawn, count));
    for (std::size_t k = 0; k < count; ++k) {
      std::swap(p[last - k], p[drawn[k]]);
    }
    last -= count;
  }
}
