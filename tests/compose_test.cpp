// compose_test.cpp — the element list of a game: its order before the shuffle, and uniformity.
#include "generator/compose.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "generator/kinds.hpp"
#include "random/os_random.hpp"
#include "random/shuffle.hpp"
#include "support/chi_square.hpp"
#include "support/scripted_random.hpp"
#include "support/text_of.hpp"

namespace {

TEST(compose, puts_the_word_first_then_letters_digits_and_symbols) {
  const struct {
    std::optional<std::string_view> word;
    counts wanted;
    std::string expected;
    const char* why;
  } cases[] = {
      {"w", counts{2, 1, 3}, std::string(1, word_marker) + "ZZ999+", "digits come before symbols"},
      {std::nullopt, counts{1, 1, 1}, "Z9+", "no marker without a word"},
      {"", {}, std::string(1, word_marker), "an empty word is still an element"},
      {std::nullopt, counts{-5, -1, 0}, "", "counts of 0 or less draw nothing"},
      {std::nullopt, counts{0, 2, -9223372036854775807}, "++",
       "a huge negative count draws nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    random_source random = all_ones();
    element_list characters = compose(c.word, c.wanted, random);
    EXPECT_EQ(text_of(characters.elements), c.expected);
    EXPECT_EQ(characters.word, c.word);
    shuffle(characters.elements, random);
    EXPECT_EQ(text_of(characters.elements), c.expected)
        << "the all-ones source leaves every element put";
  }
}

// Each pool member is drawn with equal frequency from the operating system's source.
TEST(compose, draws_every_pool_member_uniformly) {
  random_source random(fill_from_os);
  const struct {
    std::string_view pool;
    counts wanted;
  } pools[] = {{letters, counts{52 * 4000, 0, 0}},
               {numbers, counts{0, 0, 10 * 20000}},
               {symbols, counts{0, 9 * 20000, 0}}};
  for (const auto& kind : pools) {
    SCOPED_TRACE(std::string(kind.pool));
    const element_list characters = compose(std::nullopt, kind.wanted, random);
    std::vector<std::uint64_t> observed(kind.pool.size());
    for (const char c : characters.elements) {
      const std::size_t index = kind.pool.find(c);
      ASSERT_NE(index, std::string_view::npos) << "drawn character not in the pool: " << c;
      ++observed[index];
    }
    const std::vector<double> expected(
        kind.pool.size(),
        static_cast<double>(characters.elements.size()) / static_cast<double>(kind.pool.size()));
    EXPECT_LT(chi_square(observed, expected), chi_square_limit(kind.pool.size() - 1));
  }
}

}  // namespace
