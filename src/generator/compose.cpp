// compose.cpp — the element list of one game: the word and the drawn pool characters.
#include "generator/compose.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "generator/pools.hpp"
#include "random/pool_draws.hpp"

namespace {

// Draws a member of `pool` into every byte of `out`: first the indices, each into the byte it
// selects for, then the members they stand for.
void draw(std::span<char> out, std::string_view pool, random_source& random) {
  const std::span<std::uint8_t> indices(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
  fill_below(random, static_cast<std::uint32_t>(pool.size()), indices);
  for (std::size_t k = 0; k < out.size(); ++k) {
    out[k] = pool[indices[k]];
  }
}

}  // namespace

element_list compose(std::optional<std::string_view> word, const counts& wanted,
                     random_source& random) {
  element_list characters{word, {}};
  const auto how_many = [](std::int64_t count) {
    return static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
  };
  const std::size_t at_letters = characters.word ? 1 : 0;
  const std::size_t at_numbers = at_letters + how_many(wanted.letters);
  const std::size_t at_symbols = at_numbers + how_many(wanted.numbers);
  characters.elements.resize(at_symbols + how_many(wanted.symbols));
  const std::span<char> e(characters.elements);
  if (characters.word) {
    e[0] = word_marker;
  }
  draw(e.subspan(at_letters, at_numbers - at_letters), letters, random);
  draw(e.subspan(at_numbers, at_symbols - at_numbers), numbers, random);
  draw(e.subspan(at_symbols), symbols, random);
  return characters;
}
