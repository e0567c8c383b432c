// shuffle_test.cpp — the shuffle of a game's list: every order equally likely, worked out by hand.
#include "random/shuffle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "generator/compose.hpp"
#include "random/os_random.hpp"
#include "support/chi_square.hpp"
#include "support/scripted_random.hpp"
#include "support/text_of.hpp"

namespace {

// The word lands on each of the positions equally often, and all 24 orders of four elements
// come up equally often: a shuffle that swaps with any position, not just the unplaced ones,
// fails both.
TEST(shuffle, puts_elements_in_uniformly_random_order) {
  random_source random(fill_from_os);
  constexpr int rounds = 240000;

  std::vector<std::uint64_t> word_at(10);
  std::map<std::string, std::uint64_t> orders;
  for (int round = 0; round < rounds; ++round) {
    element_list with_word = compose("w", counts{9, 0, 0}, fixed_pools, random);
    shuffle(with_word.elements, random);
    ++word_at[text_of(with_word.elements).find(word_marker)];

    element_list four{std::nullopt, bytes_of("abcd")};
    shuffle(four.elements, random);
    ++orders[text_of(four.elements)];
  }
  EXPECT_LT(chi_square(word_at, std::vector<double>(10, rounds / 10.0)), chi_square_limit(9));

  ASSERT_EQ(orders.size(), 24u);
  std::vector<std::uint64_t> observed;
  for (const auto& [order, count] : orders) {
    observed.push_back(count);
  }
  EXPECT_LT(chi_square(observed, std::vector<double>(24, rounds / 24.0)), chi_square_limit(23));

  // Among 256 elements the word lands on each position equally often too. Ten elements and
  // four are too few to show a shuffle that takes a random byte modulo the number of unplaced
  // elements; here that bias puts the statistic some 16 standard deviations past the limit.
  constexpr int many_rounds = 10000;
  std::vector<std::uint64_t> word_among_many(256);
  for (int round = 0; round < many_rounds; ++round) {
    element_list with_word = compose("w", counts{255, 0, 0}, fixed_pools, random);
    shuffle(with_word.elements, random);
    ++word_among_many[text_of(with_word.elements).find(word_marker)];
  }
  EXPECT_LT(chi_square(word_among_many, std::vector<double>(256, many_rounds / 256.0)),
            chi_square_limit(255));
}

// The order of a shuffled list, the word shown as W.
std::string order_of(const element_list& characters) {
  std::string order = text_of(characters.elements);
  std::replace(order.begin(), order.end(), word_marker, 'W');
  return order;
}

// The shortest lists, shuffled from every byte or pair of bytes, put at the start of a game and
// in the last bytes of its first block, where the draws go one at a time and may straddle its
// end. Worked out by hand: the draw below 2 is the top bit of its byte; the draw below 3 keeps a
// byte of 1 to 85 as 0, 86 to 170 as 1 and 171 to 255 as 2, and rejects 0, since 0 * 3 is below
// 256 mod 3 = 1. The last place takes the element at the first draw, then the one before it the
// element at the second. So every order comes from exactly as many bytes.
TEST(shuffle, orders_the_shortest_lists_by_their_bytes_and_every_order_equally_often) {
  std::size_t at = 0;
  std::vector<std::uint8_t> bytes;
  random_source random =
      scripted_blocks([&at, &bytes](std::size_t offset, std::span<std::uint8_t> block) {
        write_placed(block, offset, bytes, at, 0x37);
      });
  // A game whose shuffle of `elements` finds `game_bytes` where it starts.
  const auto shuffled = [&](const char* elements, std::vector<std::uint8_t> game_bytes) {
    bytes = std::move(game_bytes);
    random.discard();
    pass_over(at, random);
    element_list characters{"w", bytes_of(elements)};
    std::replace(characters.elements.begin(), characters.elements.end(), 'W', word_marker);
    shuffle(characters.elements, random);
    return order_of(characters);
  };
  const struct {
    std::uint8_t first_low, first_high, second_low, second_high;
    const char* order;
  } three[] = {
      {1, 85, 0x00, 0x7F, "abW"},   {1, 85, 0x80, 0xFF, "baW"},    {86, 170, 0x00, 0x7F, "bWa"},
      {86, 170, 0x80, 0xFF, "Wba"}, {171, 255, 0x00, 0x7F, "aWb"}, {171, 255, 0x80, 0xFF, "Wab"},
  };
  for (const std::size_t start : {std::size_t{0}, std::size_t{254}, std::size_t{255}}) {
    at = start;
    SCOPED_TRACE("the shuffle starting at byte " + std::to_string(at));
    std::map<std::string, int> two_orders;
    for (int b = 0; b < 256; ++b) {
      const std::string order = shuffled("Wa", {static_cast<std::uint8_t>(b)});
      ASSERT_EQ(order, b < 0x80 ? "aW" : "Wa") << "byte " << b;
      ++two_orders[order];
    }
    EXPECT_EQ(two_orders, (std::map<std::string, int>{{"aW", 128}, {"Wa", 128}}));

    std::map<std::string, int> three_orders;
    for (const auto& row : three) {
      for (int first = row.first_low; first <= row.first_high; ++first) {
        for (int second = row.second_low; second <= row.second_high; ++second) {
          const std::uint8_t pair[] = {static_cast<std::uint8_t>(first),
                                       static_cast<std::uint8_t>(second)};
          const std::string order = shuffled("Wab", {pair[0], pair[1]});
          ASSERT_EQ(order, row.order) << "bytes " << first << ", " << second;
          ++three_orders[order];
          // A first byte 0 is rejected, and the two bytes after it decide.
          if (second == row.second_low) {
            ASSERT_EQ(shuffled("Wab", {0, pair[0], pair[1]}), row.order)
                << "bytes 0, " << first << ", " << second;
          }
        }
      }
    }
    for (const auto& row : three) {
      EXPECT_EQ(three_orders[row.order], 85 * 128) << row.order;
    }
  }
}

}  // namespace
