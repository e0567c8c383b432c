// make_password.cpp — a password: the element list composed, shuffled and rendered.
#include "generator/make_password.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "random/shuffle.hpp"

namespace {

// From this many pool characters on, the list is composed and shuffled in buckets: one shuffle
// over the whole of it would miss the cache at nearly every swap.
constexpr std::int64_t bucketed_from = std::int64_t{1} << 16;

}  // namespace

password make_password(std::optional<std::string_view> word, const counts& wanted,
                       random_source& random) {
  element_list characters;
  if (std::max<std::int64_t>(wanted.letters, 0) + std::max<std::int64_t>(wanted.numbers, 0) +
          std::max<std::int64_t>(wanted.symbols, 0) >=
      bucketed_from) {
    characters = compose_shuffled(word, wanted, random);
  } else {
    characters = compose(word, wanted, random);
    shuffle(characters.elements, random);
  }
  random.discard();
  return password(std::move(characters));
}
