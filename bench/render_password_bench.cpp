// render_password_bench.cpp — the password text of the largest game, and of a word full of escapes.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "generator/compose.hpp"
#include "generator/kinds.hpp"
#include "generator/parse_count.hpp"
#include "generator/render_password.hpp"
#include "per_character.hpp"

namespace {

constexpr std::size_t largest_game = 3 * static_cast<std::size_t>(max_count);

// Renders `characters` once an iteration; the copy the password takes and its freeing are left
// out of the time.
void render(benchmark::State& state, const element_list& characters) {
  for (auto _ : state) {
    state.PauseTiming();
    element_list copy = characters;
    state.ResumeTiming();
    std::optional<password> made(std::in_place, std::move(copy));
    benchmark::DoNotOptimize(made->word().data());
    state.PauseTiming();
    made.reset();
    state.ResumeTiming();
  }
}

// Pool characters, as many as the largest game has, and its word last: a pool character stands
// as itself, so what they cost is the search for the word among them. The copy each iteration
// takes is far longer than that search, hence a fixed number of iterations.
void render_pool_characters(benchmark::State& state) {
  const std::string all = std::string(letters) + std::string(numbers) + std::string(symbols);
  element_list characters{"hello", {}};
  for (std::size_t i = 0; i < largest_game; ++i) {
    characters.elements.push_back(all[(i * 7919) % all.size()]);
  }
  characters.elements.push_back(word_marker);
  render(state, characters);
  report_per_character(state, largest_game);
}
BENCHMARK(render_pool_characters)->Unit(benchmark::kMillisecond)->Iterations(50);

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
  render(state, characters);
  report_per_character(state, word_bytes);
}
BENCHMARK(render_word_full_of_escapes)->Unit(benchmark::kMillisecond);

}  // namespace
