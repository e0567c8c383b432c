// shuffle.cpp — Fisher-Yates over a list of one-byte elements, each position swapped as drawn.
#include "random/shuffle.hpp"

#include <cstddef>
#include <cstdint>

#include "random/descending_draws.hpp"

// Fisher-Yates: each position from the last down to the second takes a uniformly chosen element
// from those not yet placed, which makes every order equally likely. Each position is swapped as
// soon as it is drawn: the draws stay in registers, never in memory (a batch of them drawn ahead
// would sit on the stack, which is neither locked nor left out of core dumps), and the plain
// loop already overlaps the swaps' loads.
void shuffle(std::span<char> elements, random_source& random) {
  const std::size_t n = elements.size();
  if (n < 2) {
    return;
  }
  descending_draws positions(random, static_cast<std::uint32_t>(n));
  char* const p = elements.data();
  std::size_t last = n - 1;
  positions.each(n - 1, [p, &last](std::uint32_t drawn) {
    char here = p[last];
    char there = p[drawn];
    // Both elements in registers as they cross: left to itself, the compiler may park one of
    // them on the stack meanwhile.
    __asm__("" : "+r"(here), "+r"(there));
    p[last] = there;
    p[drawn] = here;
    --last;
  });
}
