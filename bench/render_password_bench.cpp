// render_password_bench.cpp — the password text of the largest game, and of a word full of escapes.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <string>

#include "generator/compose.hpp"
#include "generator/pools.hpp"
#include "generator/render_password.hpp"
#include "per_character.hpp"

namespace {

constexpr std::size_t largest_game = 3'000'000;

// Pool characters only, as many as the largest game has.
void render_pool_characters(benchmark::State& state) {
  const std::string all = std::string(letters) + std::string(numbers) + std::string(symbols);
  element_list characters{std::nullopt, {}};
  for (std::size_t i = 0; i < largest_game; ++i) {
    characters.elements.push_back(all[(i * 7919) % all.size()]);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(render_password(characters));
  }
  report_per_character(state, characters.elements.size());
}
BENCHMARK(render_pool_characters)->Unit(benchmark::kMillisecond);

// A long word in which most pieces are escaped, doubled or removed, among the pool characters:
// tabs, line feeds, backslashes, apostrophes with a double quote mark, blanks and brackets,
// control and format characters, a private-use character and stray bytes.
void render_word_full_of_escapes(benchmark::State& state) {
  const std::string piece =
      "a\tb\n\\'\" [,]\x1b\x7f\xC2\x85\xE2\x80\x8D\xEE\x80\x80\xF3\xA0\x80\x81\xFF\xED\xA0\x80"
      "caf\xC3\xA9";
  std::string word;
  while (word.size() < 1'000'000) {
    word += piece;
  }
  const std::size_t word_bytes = word.size();
  const element_list characters{word, {'a', 'b', 'c', word_marker, '1', '2', '3'}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(render_password(characters));
  }
  report_per_character(state, word_bytes);
}
BENCHMARK(render_word_full_of_escapes)->Unit(benchmark::kMillisecond);

}  // namespace
