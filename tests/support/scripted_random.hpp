// scripted_random.hpp — random sources of chosen or seeded bytes, to drive draws down given paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/random_source.hpp"

// The size of the first block of a game: the block the constructor takes as its check, and the
// first one after each discard(). The later blocks of a game are larger, so the blocks of a game
// end at its offsets 256, 768, 1792, ...
inline constexpr std::size_t first_block_bytes = 256;

// A source whose byte at offset o of every game is byte_at(o). A game that takes more than
// `limit` bytes throws, so that a draw which rejects try after try fails instead of hanging.
inline random_source scripted(std::function<std::uint8_t(std::size_t)> byte_at,
                              std::size_t limit = std::size_t{1} << 20) {
  return random_source([byte_at = std::move(byte_at), limit,
                        at = std::size_t{0}](std::span<std::uint8_t> block) mutable {
    if (block.size() == first_block_bytes) {
      at = 0;
    }
    if (at + block.size() > limit) {
      throw std::length_error("a scripted game took more bytes than its limit");
    }
    for (std::uint8_t& byte : block) {
      byte = byte_at(at++);
    }
  });
}

// A source whose bytes in every game are `script`, then `rest` for good.
inline random_source scripted(std::vector<std::uint8_t> script, std::uint8_t rest = 0xFF) {
  return scripted([script = std::move(script), rest](std::size_t at) {
    return at < script.size() ? script[at] : rest;
  });
}

// A source of seeded bytes, so that two sources give the same stream.
inline random_source seeded(std::uint64_t seed) {
  return random_source([x = seed](std::span<std::uint8_t> out) mutable {
    for (std::uint8_t& byte : out) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      byte = static_cast<std::uint8_t>(x >> 24);
    }
  });
}
