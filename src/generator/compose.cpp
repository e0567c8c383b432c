// compose.cpp — the element list of one game: the word and the drawn pool characters.
#include "generator/compose.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "random/pool_draws.hpp"

namespace {

// Draws a member of `pool` into every byte of `out`: first the indices, each into the byte it
// selects for, then the members they stand for, one at a time through a general register. The
// empty asm keeps the compiler from building them sixteen at a time in a vector register, which
// it would do through the stack, a copy of the list where nothing wipes it.
void draw(std::span<char> out, std::string_view pool, random_source& random) {
  const std::span<std::uint8_t> indices(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
  fill_below(random, static_cast<std::uint32_t>(pool.size()), indices);
  for (std::size_t k = 0; k < out.size(); ++k) {
    char member = pool[indices[k]];
    __asm__("" : "+r"(member));
    out[k] = member;
  }
}

}  // namespace

element_list compose(std::optional<std::string_view> word, const counts& wanted,
                     const pool_set& pools, random_source& random) {
  element_list characters{word, {}, pools.spelled};
  characters.elements.resize((characters.word ? 1 : 0) + how_many(wanted));
  const std::span<char> e(characters.elements);
  std::size_t at = 0;
  if (characters.word) {
    e[at++] = word_marker;
  }
  for (const std::size_t kind : drawing_order) {
    const std::size_t of_kind = how_many(wanted[kind]);
    draw(e.subspan(at, of_kind), pools.members[kind], random);
    at += of_kind;
  }
  return characters;
}
