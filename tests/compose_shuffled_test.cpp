// compose_shuffled_test.cpp — the list composed and shuffled in buckets: every order equally
// likely, worked out byte by byte with two buckets, and the counts of each kind kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "generator/compose.hpp"
#include "generator/kinds.hpp"
#include "random/os_random.hpp"
#include "support/chi_square.hpp"
#include "support/scripted_random.hpp"

namespace {

// The kinds of the list in order: W the word, L a letter, D a digit, S a symbol.
std::string kinds_of(const element_list& characters) {
  std::string kinds;
  for (const char c : characters.elements) {
    kinds += c == word_marker                            ? 'W'
             : letters.find(c) != std::string_view::npos ? 'L'
             : numbers.find(c) != std::string_view::npos ? 'D'
             : symbols.find(c) != std::string_view::npos ? 'S'
                                                         : '?';
  }
  return kinds;
}

// The word, a letter and a digit in two buckets, from every byte the shuffles can take. The
// game's bytes, worked out by hand: one bucket byte each for the word, the letter and the digit,
// in that order (its top bit is the bucket); then bucket 0 and then bucket 1 each draw their
// letter and their digit, a try of seven bytes each (0x37 seven times: kept), and shuffle
// themselves: three elements with a byte below 3 (1 to 255; 0 is rejected) and one below 2, two
// with one byte below 2. A bucket of three comes from 255 * 256 pairs of bytes, two and one from
// 256 bytes; weighting each by the other's count, all six orders must come equally often.
TEST(compose_shuffled, puts_every_order_of_three_elements_in_two_buckets_equally_often) {
  std::vector<std::uint8_t> bytes;
  random_source random =
      scripted_blocks([&bytes](std::size_t offset, std::span<std::uint8_t> block) {
        write_placed(block, offset, bytes, 0, 0x5A);
      });
  const std::vector<std::uint8_t> try_bytes(7, 0x37);
  std::map<std::string, std::uint64_t> weight_of;
  for (unsigned pattern = 0; pattern < 8; ++pattern) {
    const unsigned bucket[3] = {pattern & 1, (pattern >> 1) & 1, (pattern >> 2) & 1};
    std::size_t size[2] = {0, 0};
    for (const unsigned b : bucket) {
      ++size[b];
    }
    const std::size_t big = std::max(size[0], size[1]);
    const std::uint64_t weight = big == 3 ? 1 : 255;
    // Every pair of shuffle bytes for a bucket of three, every byte for a bucket of two.
    const int firsts = big == 3 ? 255 : 256;
    const int seconds = big == 3 ? 256 : 1;
    for (int first = 0; first < firsts; ++first) {
      for (int second = 0; second < seconds; ++second) {
        bytes.clear();
        for (const unsigned b : bucket) {
          bytes.push_back(b == 0 ? 0x00 : 0x80);
        }
        for (unsigned b = 0; b < 2; ++b) {
          if (bucket[1] == b) {
            bytes.insert(bytes.end(), try_bytes.begin(), try_bytes.end());
          }
          if (bucket[2] == b) {
            bytes.insert(bytes.end(), try_bytes.begin(), try_bytes.end());
          }
          if (size[b] == 3) {
            bytes.push_back(static_cast<std::uint8_t>(first + 1));
            bytes.push_back(static_cast<std::uint8_t>(second));
          } else if (size[b] == 2) {
            bytes.push_back(static_cast<std::uint8_t>(first));
          }
        }
        random.discard();
        const element_list characters =
            compose_shuffled("w", counts{1, 0, 1}, fixed_pools, random, 1);
        const std::string kinds = kinds_of(characters);
        ASSERT_EQ(random(), 0x5A) << "pattern " << pattern << ": took the bytes worked out";
        weight_of[kinds] += weight;
      }
    }
  }
  ASSERT_EQ(weight_of.size(), 6u);
  for (const auto& [order, weight] : weight_of) {
    EXPECT_EQ(weight, 8u * 255 * 256 / 6) << order;
  }
}

// The default 256 buckets: every count of each kind kept, and the word on each of 300
// positions equally often.
TEST(compose_shuffled, keeps_the_counts_and_puts_the_word_anywhere) {
  random_source random(fill_from_os);
  const element_list large = compose_shuffled("w", counts{70000, 3000, 500}, fixed_pools, random);
  const std::string kinds = kinds_of(large);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'W'), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'L'), 70000);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'S'), 3000);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'D'), 500);

  constexpr int rounds = 30000;
  std::vector<std::uint64_t> word_at(300);
  for (int round = 0; round < rounds; ++round) {
    const element_list small = compose_shuffled("w", counts{299, 0, 0}, fixed_pools, random);
    ++word_at[kinds_of(small).find('W')];
  }
  EXPECT_LT(chi_square(word_at, std::vector<double>(300, rounds / 300.0)), chi_square_limit(299));
}

}  // namespace
