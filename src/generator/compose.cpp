// compose.cpp — drawing the pool characters of one game and shuffling them with the word.
#include "generator/compose.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "generator/pools.hpp"

namespace {

void draw(std::string& elements, std::string_view pool, std::int64_t count, random_source& random) {
  const auto size = static_cast<std::uint32_t>(pool.size());
  for (std::int64_t i = 0; i < count; ++i) {
    elements.push_back(pool[random.below(size)]);
  }
}

}  // namespace

element_list compose(std::optional<std::string> word, std::int64_t nr_letters,
                     std::int64_t nr_numbers, std::int64_t nr_symbols, random_source& random) {
  element_list characters{std::move(word), {}};
  const auto wanted = [](std::int64_t count) {
    return static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
  };
  characters.elements.reserve((characters.word ? 1 : 0) + wanted(nr_letters) + wanted(nr_numbers) +
                              wanted(nr_symbols));
  if (characters.word) {
    characters.elements.push_back(word_marker);
  }
  draw(characters.elements, letters, nr_letters, random);
  draw(characters.elements, numbers, nr_numbers, random);
  draw(characters.elements, symbols, nr_symbols, random);
  return characters;
}

// Fisher-Yates: each position from the last down to the second takes a uniformly chosen element
// from those not yet placed, which makes every order equally likely.
void shuffle(element_list& characters, random_source& random) {
  std::string& e = characters.elements;
  for (std::size_t i = e.size(); i > 1; --i) {
    const std::size_t j = random.below(static_cast<std::uint32_t>(i));
    std::swap(e[i - 1], e[j]);
  }
}
