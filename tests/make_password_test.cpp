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
      {std::nullopt, counts{1, 2, 3}, "Z999++", "", "", "no word: every character before it"},
      {"a b", counts{2, 1, 0}, "", "ab", "ZZ+", "the word rendered, first as composed"},
      {"x", counts{0, 0, 4}, "", "x", "9999", "digits alone"},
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

// Once made, the password needs the word no more: its memory can be wiped without changing the
// word's piece. The next password draws on from the same block, after the bytes this one drew.
TEST(make_password, keeps_no_view_of_the_word_and_leaves_the_unread_bytes_to_the_next) {
  std::vector<std::size_t> sizes;
  random_source random = all_ones(&sizes);
  std::string answer = "it's";
  password made = make_password(answer, counts{3, 0, 0}, random);
  std::fill(answer.begin(), answer.end(), '\0');
  EXPECT_EQ(text_of(made.before()), "");
  EXPECT_EQ(text_of(made.word()), "\"its\"");
  EXPECT_EQ(text_of(made.after()), "ZZZ");
  const std::size_t blocks = sizes.size();
  random();
  EXPECT_EQ(sizes.size(), blocks) << "the next draw takes no new block";
}

}  // namespace
