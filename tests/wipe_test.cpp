// wipe_test.cpp — wiping clears every byte of what it is given, whatever the width of its
// elements, and nothing beyond.
#include "secrets/wipe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

// Four-byte elements, such as the compose tally's counts, with a guard word after them: wipe()
// clears the whole of a span, and the word after stays.
TEST(wipe, clears_every_byte_of_elements_wider_than_a_byte) {
  struct guarded {
    std::uint32_t values[64];
    std::uint32_t after;
  };
  guarded g{};
  std::fill(std::begin(g.values), std::end(g.values), 0xFFFFFFFFu);
  g.after = 0xFFFFFFFFu;
  wipe(std::span<std::uint32_t>(g.values));
  EXPECT_EQ(std::count(std::begin(g.values), std::end(g.values), 0u), 64);
  EXPECT_EQ(g.after, 0xFFFFFFFFu);
}

}  // namespace
