// draw_and_shuffle_bench.cpp — drawing and shuffling the elements of the largest game.
#include <benchmark/benchmark.h>

#include <string_view>

#include "../tests/support/scripted_random.hpp"
#include "generator/compose.hpp"
#include "generator/parse_count.hpp"
#include "per_character.hpp"
#include "random/os_random.hpp"
#include "random/random_source.hpp"
#include "random/shuffle.hpp"

namespace {

void draw_and_shuffle(benchmark::State& state, random_source& random) {
  for (auto _ : state) {
    element_list characters = compose(std::string_view("hello"),
                                      counts{max_count, max_count, max_count}, fixed_pools, random);
    shuffle(characters.elements, random);
    benchmark::DoNotOptimize(characters.elements.data());
  }
  report_per_character(state, 3 * max_count + 1);
}

// With the operating system's random bytes, as the program draws.
void largest_game_draw_and_shuffle(benchmark::State& state) {
  random_source random(fill_from_os);
  draw_and_shuffle(state, random);
}
BENCHMARK(largest_game_draw_and_shuffle)->Unit(benchmark::kMillisecond);

// With bytes from a fast xorshift generator: the program's own share of the time, without the
// kernel's.
void largest_game_draw_and_shuffle_without_kernel(benchmark::State& state) {
  random_source random = seeded(0x9E3779B97F4A7C15u);
  draw_and_shuffle(state, random);
}
BENCHMARK(largest_game_draw_and_shuffle_without_kernel)->Unit(benchmark::kMillisecond);

}  // namespace
