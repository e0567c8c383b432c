// wipe_test.cpp — wiping clears every byte of what it is given, whatever the width of its
// elements, and nothing beyond.
#include "secrets/wipe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

// Four-byte elements, as the shuffle's drawn positions are, with a guard word after them:
// wiped_on_exit clears the whole array when its scope ends, and wipe() the whole of a span,
// and the word after stays.
TEST(wipe, clears_every_byte_of_elements_wider_than_a_byte) {
  struct guarded {
    std::uint32_t values[64];
    std::uint32_t after;
  };
  guarded on_exit{};
  guarded spanned{};
  for (guarded* g : {&on_exit, &spanned}) {
    std::fill(std::begin(g->values), std::end(g->values), 0xFFFFFFFFu);
    g->after = 0xFFFFFFFFu;
  }
  { const wiped_on_exit wiped(on_exit.values); }
  wipe(std::span<std::uint32_t>(spanned.values));
  for (const guarded* g : {&on_exit, &spanned}) {
    SCOPED_TRACE(g == &on_exit ? "wiped_on_exit" : "wipe of a span");
    EXPECT_EQ(std::count(std::begin(g->values), std::end(g->values), 0u), 64);
    EXPECT_EQ(g->after, 0xFFFFFFFFu);
  }
}

}  // namespace
