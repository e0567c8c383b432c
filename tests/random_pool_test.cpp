// random_pool_test.cpp — the pool hands out its filler's bytes in order, many requests to one
// fill, and a request as large as the pool straight from the filler.
#include "command_line/random_pool.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace {

TEST(random_pool, hands_out_the_fillers_bytes_in_order_a_pool_at_a_time) {
  constexpr std::size_t size = random_pool::pool_size;
  // The filler's n-th byte is n mod 251, so that a byte given twice or skipped shows.
  std::uint32_t next = 0;
  std::vector<std::size_t> fills;
  random_pool pool([&next, &fills](std::span<std::uint8_t> out) {
    fills.push_back(out.size());
    for (std::uint8_t& byte : out) {
      byte = static_cast<std::uint8_t>(next++ % 251);
    }
  });
  const auto take = [&pool](std::size_t count, std::uint32_t first, const char* why) {
    SCOPED_TRACE(why);
    std::vector<std::uint8_t> out(count);
    pool.fill(out);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(out[i], (first + i) % 251) << i;
    }
  };
  take(64, 0, "the first request fills the pool");
  take(128, 64, "the next one takes what follows");
  take(size - 192 - 100, 192, "nearly all that is left");
  take(900, size - 100, "the last 100 bytes and 800 of a new pool");
  EXPECT_EQ(fills, (std::vector<std::size_t>{size, size}));
  take(size, 2 * size, "as large as the pool: straight from the filler");
  take(64, size + 800, "then the pool's own bytes again");
  EXPECT_EQ(fills, (std::vector<std::size_t>{size, size, size}));
}

}  // namespace
