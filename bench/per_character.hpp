// per_character.hpp — the time-per-character figure that every micro-benchmark reports.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

// Reports the time per character as the counter "per_char" (seconds per character, printed
// with an SI prefix: "2.5n" is 2.5 ns), `characters` being the characters one iteration handles.
inline void report_per_character(benchmark::State& state, std::size_t characters) {
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(characters),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
