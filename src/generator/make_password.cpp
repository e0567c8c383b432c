// make_password.cpp — a password: the element list composed, shuffled and rendered.
#include "generator/make_password.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "random/shuffle.hpp"

namespace {

// From this many pool characters on, the list is composed and shuffled in buckets: one shuffle
// over the whole of it would miss the cache at nearly every swap.
constexpr std::size_t bucketed_from = std::size_t{1} << 16;

}  // namespace

password make_password(std::optional<std::string_view> word, const counts& wanted,
                       random_source& random) {
  element_list characters;
  if (how_many(wanted) >= bucketed_from) {
    characters = compose_shuffled(word, wanted, random);
  } else {
    characters = compose(word, wanted, random);
    shuffle(characters.elements, random);
  }
  random.forget_drawn();
  return password(std::move(characters));
}
