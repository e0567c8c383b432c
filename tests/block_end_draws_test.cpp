// block_end_draws_test.cpp — a draw across the end of a block is read whole from the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "random/descending_draws.hpp"
#include "random/pool_draws.hpp"
#include "random/random_source.hpp"

namespace {

// The most bytes a draw can have read when the block runs out: one fewer than a try of the pool
// draws.
constexpr std::size_t most_kept = 6;

// A source whose byte at offset o of every game is byte_at(o), never 0. Each call of its filler
// adds to `kept` how many of the bytes just before the block it is given are the bytes the block
// before ended with, in order: the bytes of a draw across the end which the source kept in its own
// memory for the call, instead of holding them where the filler could save them. The memory in
// front of a block is the source's own room for them, which holds nothing else, so the count is
// exact.
template <class byte_function>
random_source noting_kept_bytes(byte_function byte_at, std::vector<std::size_t>& kept) {
  return random_source([byte_at, &kept, at = std::size_t{0},
                        last = std::vector<std::uint8_t>()](std::span<std::uint8_t> block) mutable {
    if (block.size() == random_source::first_block_size) {
      at = 0;
      last.clear();
    }
    std::size_t same = 0;
    for (std::size_t k = 1; k <= last.size(); ++k) {
      if (!std::equal(last.end() - static_cast<std::ptrdiff_t>(k), last.end(), block.data() - k)) {
        break;
      }
      same = k;
    }
    kept.push_back(same);
    for (std::uint8_t& byte : block) {
      byte = byte_at(at++);
    }
    const std::size_t tail = std::min(block.size(), most_kept);
    last.insert(last.end(), block.end() - static_cast<std::ptrdiff_t>(tail), block.end());
    if (last.size() > most_kept) {
      last.erase(last.begin(), last.end() - static_cast<std::ptrdiff_t>(most_kept));
    }
  });
}

enum class drawn_by { below, descending, pool };

// Worked out by hand: the draw's bytes spell r, the first byte the most significant; a bound of
// 2^L gives r itself, 2^L - 1 gives r - 1, a pool of 256 gives the bytes themselves. Each draw
// starts `left` bytes before the end of a block, so that the rest of it is the first bytes of the
// next, and the refill there keeps the `left` bytes.
TEST(block_end_draws, a_draw_across_a_block_end_is_read_whole_from_the_block) {
  const std::vector<std::uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
  const std::vector<std::uint32_t> seven(bytes.begin(), bytes.end());
  const struct {
    drawn_by how;
    std::uint32_t bound;
    std::size_t width;
    std::size_t left;
    std::vector<std::uint32_t> expected;
    std::vector<std::size_t> kept;
    const char* why;
  } cases[] = {
      {drawn_by::below, 65536, 2, 1, {0x1234}, {0, 1}, "two bytes, one left"},
      {drawn_by::below, 16777216, 3, 1, {0x123456}, {0, 1}, "three bytes, one left"},
      {drawn_by::below, 16777216, 3, 2, {0x123456}, {0, 2}, "three bytes, two left"},
      {drawn_by::below, 4294967295u, 4, 1, {0x12345677}, {0, 1}, "four bytes, one left"},
      {drawn_by::below, 4294967295u, 4, 2, {0x12345677}, {0, 2}, "four bytes, two left"},
      {drawn_by::below, 4294967295u, 4, 3, {0x12345677}, {0, 3}, "four bytes, three left"},
      {drawn_by::descending, 65536, 2, 1, {0x1234}, {0, 1}, "a shuffle's two bytes"},
      {drawn_by::descending, 16777216, 3, 2, {0x123456}, {0, 2}, "a shuffle's three"},
      {drawn_by::descending, 4294967295u, 4, 3, {0x12345677}, {0, 3}, "a shuffle's four"},
      {drawn_by::pool, 256, 7, 1, seven, {0, 1}, "a pool's try of seven bytes, one left"},
      {drawn_by::pool, 256, 7, 3, seven, {0, 3}, "a pool's try, three left"},
      {drawn_by::pool, 256, 7, 6, seven, {0, 6}, "a pool's try, six left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::size_t at = random_source::first_block_size - c.left;
    const std::size_t width = c.width;
    // Bytes before the draw that tell one offset from another, then the draw's, then the rest.
    const auto byte_at = [at, width, &bytes](std::size_t o) {
      if (o >= at && o - at < width) {
        return bytes[o - at];
      }
      return static_cast<std::uint8_t>(o % 251 + 1);
    };
    std::vector<std::size_t> kept;
    random_source random = noting_kept_bytes(byte_at, kept);
    kept.clear();
    for (std::size_t k = 0; k < at; ++k) {
      ASSERT_EQ(random(), byte_at(k));
    }
    std::vector<std::uint32_t> drawn;
    if (c.how == drawn_by::below) {
      drawn.push_back(random.below(c.bound));
    } else if (c.how == drawn_by::descending) {
      descending_draws(random, c.bound).each(1, [&drawn](std::uint32_t d) { drawn.push_back(d); });
    } else {
      std::vector<std::uint8_t> out(c.expected.size());
      fill_below(random, c.bound, out);
      drawn.assign(out.begin(), out.end());
    }
    EXPECT_EQ(drawn, c.expected);
    EXPECT_EQ(kept, c.kept) << "the bytes kept at each refill of the game";
    EXPECT_EQ(random(), byte_at(at + width)) << "took the draw's bytes and no more";
  }
}

}  // namespace
