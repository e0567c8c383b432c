// compose.cpp — the element list of one game: the word and the drawn pool characters.
#include "generator/compose.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "random/pool_draws.hpp"
#include "random/shuffle.hpp"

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
                     random_source& random) {
  element_list characters{word, {}};
  characters.elements.resize((characters.word ? 1 : 0) + how_many(wanted));
  const std::span<char> e(characters.elements);
  std::size_t at = 0;
  if (characters.word) {
    e[at++] = word_marker;
  }
  for (const std::size_t kind : drawing_order) {
    const std::size_t of_kind = how_many(wanted[kind]);
    draw(e.subspan(at, of_kind), kinds[kind].pool, random);
    at += of_kind;
  }
  return characters;
}

element_list compose_shuffled(std::optional<std::string_view> word, const counts& wanted,
                              random_source& random, unsigned bucket_bits) {
  // The word, then the parts in the order compose() lays them out.
  constexpr std::size_t parts = 1 + kind_count;
  std::size_t of_part[parts] = {word ? std::size_t{1} : 0};
  std::string_view pool_of[parts] = {};
  for (std::size_t k = 0; k < kind_count; ++k) {
    of_part[1 + k] = how_many(wanted[drawing_order[k]]);
    pool_of[1 + k] = kinds[drawing_order[k]].pool;
  }
  const std::size_t buckets = std::size_t{1} << bucket_bits;
  // tally[b * parts + k]: how many elements of part k went to bucket b. It tells where each
  // kind ends up, so it lives in locked pages and is wiped when freed.
  secret_vector<std::uint32_t> tally(buckets * parts);
  std::size_t total = 0;
  for (std::size_t k = 0; k < parts; ++k) {
    for (std::size_t i = 0; i < of_part[k]; ++i) {
      ++tally[(random() >> (8 - bucket_bits)) * parts + k];
    }
    total += of_part[k];
  }
  element_list characters{word, {}};
  characters.elements.resize(total);
  std::size_t start = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::uint32_t* const here = tally.data() + b * parts;
    std::size_t end = start;
    if (here[0] != 0) {
      characters.elements[end++] = word_marker;
    }
    for (std::size_t k = 1; k < parts; ++k) {
      draw(std::span<char>(characters.elements).subspan(end, here[k]), pool_of[k], random);
      end += here[k];
    }
    shuffle(std::span<char>(characters.elements).subspan(start, end - start), random);
    start = end;
  }
  return characters;
}
