// parse_count_bench.cpp — reading count answers of the kinds users type.
#include <benchmark/benchmark.h>

#include <string>

#include "generator/parse_count.hpp"
#include "per_character.hpp"

namespace {

void parse_count_answer(benchmark::State& state, const std::string& answer) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(parse_count(answer));
  }
  report_per_character(state, answer.size());
}

BENCHMARK_CAPTURE(parse_count_answer, plain_digits, std::string("1000000"));
BENCHMARK_CAPTURE(parse_count_answer, signs_spaces_underscores, std::string("  +1_000_000\t"));
// Full-width digits between ideographic spaces: three bytes per code point.
BENCHMARK_CAPTURE(parse_count_answer, full_width_digits,
                  std::string("\xE3\x80\x80\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x90\xE3\x80\x80"));
BENCHMARK_CAPTURE(parse_count_answer, long_leading_zeros, std::string(5000, '0') + "42");
BENCHMARK_CAPTURE(parse_count_answer, no_count, std::string("twelve, please"));

}  // namespace
