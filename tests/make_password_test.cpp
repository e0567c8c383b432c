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
  const std::string_view spelled[] = {"\xc3\xa9", "\xe2\x82\xac", "\xc3\x9f"};
  const pool_set spelled_pools{{"\x01", "\x02", "\x03"}, spelled};
  const struct {
    std::optional<std::string_view> word;
    counts wanted;
    pool_set pools;
    std::string before, word_piece, after;
    const char* why;
  } cases[] = {
      {std::nullopt, counts{1, 2, 3}, fixed_pools, "Z999++", "", "",
       "no word: every character before it"},
      {"a b", counts{2, 1, 0}, fixed_pools, "", "ab", "ZZ+",
       "the word rendered, first as composed"},
      {"x", counts{0, 0, 4}, fixed_pools, "", "x", "9999", "digits alone"},
      {"", {}, fixed_pools, "", "", "", "an empty word and no characters"},
      {"a b", counts{1, 1, 2}, {{"xy", "-_", "78"}}, "", "ab", "y88_", "pools of its own"},
      {"a b", counts{1, 1, 1}, spelled_pools, "", "ab", "\xc3\xa9\xc3\x9f\xe2\x82\xac",
       "pools spelled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    random_source random = all_ones();
    password made = make_password(c.word, c.wanted, c.pools, random);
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
  password made = make_password(answer, counts{3, 0, 0}, fixed_pools, random);
  std::fill(answer.begin(), answer.end(), '\0');
  EXPECT_EQ(text_of(made.before()), "");
  EXPECT_EQ(text_of(made.word()), "\"its\"");
  EXPECT_EQ(text_of(made.after()), "ZZZ");
  const std::size_t blocks = sizes.size();
  random();
  EXPECT_EQ(sizes.size(), blocks) << "the next draw takes no new block";
}

}  // namespace
