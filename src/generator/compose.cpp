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

std::size_t how_many(std::int64_t count) {
  return static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
}

}  // namespace

element_list compose(std::optional<std::string_view> word, const counts& wanted,
                     random_source& random) {
  element_list characters{word, {}};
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

element_list compose_shuffled(std::optional<std::string_view> word, const counts& wanted,
                              random_source& random, unsigned bucket_bits) {
  // The kinds in the order compose() lays them out: the word, letters, digits, symbols.
  constexpr std::size_t kinds = 4;
  const std::size_t of_kind[kinds] = {word ? std::size_t{1} : 0, how_many(wanted.letters),
                                      how_many(wanted.numbers), how_many(wanted.symbols)};
  const std::string_view pool_of[kinds] = {{}, letters, numbers, symbols};
  const std::size_t buckets = std::size_t{1} << bucket_bits;
  // tally[b * kinds + k]: how many elements of kind k went to bucket b. It tells where each
  // kind ends up, so it lives in locked pages and is wiped when freed.
  secret_vector<std::uint32_t> tally(buckets * kinds);
  std::size_t total = 0;
  for (std::size_t k = 0; k < kinds; ++k) {
    for (std::size_t i = 0; i < of_kind[k]; ++i) {
      ++tally[(random() >> (8 - bucket_bits)) * kinds + k];
    }
    total += of_kind[k];
  }
  element_list characters{word, {}};
  characters.elements.resize(total);
  std::size_t start = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::uint32_t* const here = tally.data() + b * kinds;
    std::size_t end = start;
    if (here[0] != 0) {
      characters.elements[end++] = word_marker;
    }
    for (std::size_t k = 1; k < kinds; ++k) {
      draw(std::span<char>(characters.elements).subspan(end, here[k]), pool_of[k], random);
      end += here[k];
    }
    shuffle(std::span<char>(characters.elements).subspan(start, end - start), random);
    start = end;
  }
  return characters;
}
