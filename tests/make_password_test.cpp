// make_password_test.cpp — the one operation: each count to its kind, the pieces in print order.
#include "generator/make_password.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/scripted_random.hpp"
#include "support/text_of.hpp"

namespace {

TEST(make_password, draws_each_count_of_its_kind_and_renders_the_word_in_its_piece) {
  const struct {
    std::optional<std::string_view> word;
    counts wanted;
    std::string before, word_piece, after;
    const char* why;
  } cases[] = {
      {std::nullopt,
       {.letters = 1, .symbols = 2, .numbers = 3},
       "Z999++",
       "",
       "",
       "no word: every character before it"},
      {"a b",
       {.letters = 2, .symbols = 1, .numbers = 0},
       "",
       "ab",
       "ZZ+",
       "the word rendered, first as composed"},
      {"x", {.letters = 0, .symbols = 0, .numbers = 4}, "", "x", "9999", "digits alone"},
      {"", {}, "", "", "", "an empty word and no characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    random_source random = all_ones();
    password made = make_password(c.word, c.wanted, random);
    EXPECT_EQ(text_of(made.before()), c.before);
    EXPECT_EQ(text_of(made.word()), c.word_piece);
    EXPECT_EQ(text_of(made.after()), c.after);
  }
}

// Once made, the password needs neither the random bytes nor the word: the block is wiped, so the
// next draw takes a fresh one, and the word's memory can be wiped without changing its piece.
TEST(make_password, leaves_the_random_block_discarded_and_keeps_no_view_of_the_word) {
  std::vector<std::size_t> sizes;
  random_source random = all_ones(&sizes);
  std::string answer = "it's";
  password made = make_password(answer, {.letters = 3}, random);
  std::fill(answer.begin(), answer.end(), '\0');
  EXPECT_EQ(text_of(made.before()), "");
  EXPECT_EQ(text_of(made.word()), "\"its\"");
  EXPECT_EQ(text_of(made.after()), "ZZZ");
  const std::size_t blocks = sizes.size();
  random();
  EXPECT_EQ(sizes.size(), blocks + 1) << "the next draw takes a new block";
  EXPECT_EQ(sizes.back(), random_source::first_block_size) << "of a new game's size";
}

}  // namespace
