// scripted_random.hpp — random sources of chosen or seeded bytes, to drive draws down given paths.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "random/random_source.hpp"

// The size of the first block of a game: the block the constructor takes as its check, and the
// first one after each discard(). The later blocks of a game are larger, so the blocks of a game
// end at its offsets 256, 768, 1792, ...
inline constexpr std::size_t first_block_bytes = random_source::first_block_size;

// A source whose blocks are written by write(offset, block), `offset` being where the block
// starts in its game. A game that takes more than `limit` bytes throws, so that a draw which
// rejects try after try fails instead of hanging.
template <class block_writer>
random_source scripted_blocks(block_writer write, std::size_t limit = std::size_t{1} << 20) {
  return random_source([write = std::move(write), limit,
                        at = std::size_t{0}](std::span<std::uint8_t> block) mutable {
    if (block.size() == first_block_bytes) {
      at = 0;
    }
    if (at + block.size() > limit) {
      throw std::length_error("a scripted game took more bytes than its limit");
    }
    write(at, block);
    at += block.size();
  });
}

// A source whose byte at offset o of every game is byte_at(o).
template <class byte_function>
random_source scripted(byte_function byte_at) {
  return scripted_blocks(
      [byte_at = std::move(byte_at)](std::size_t at, std::span<std::uint8_t> block) {
        for (std::uint8_t& byte : block) {
          byte = byte_at(at++);
        }
      });
}

// Writes into `block`, which starts at `offset` of its game, the bytes of `script` placed at
// `at` of the game, and `rest` everywhere else.
inline void write_placed(std::span<std::uint8_t> block, std::size_t offset,
                         std::span<const std::uint8_t> script, std::size_t at, std::uint8_t rest) {
  std::fill(block.begin(), block.end(), rest);
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (at + i >= offset && at + i - offset < block.size()) {
      block[at + i - offset] = script[i];
    }
  }
}

// A source whose bytes in every game are `script`, then `rest` for good.
inline random_source scripted(std::vector<std::uint8_t> script, std::uint8_t rest = 0xFF) {
  return scripted_blocks(
      [script = std::move(script), rest](std::size_t offset, std::span<std::uint8_t> block) {
        write_placed(block, offset, script, 0, rest);
      });
}

// Put after scripted bytes, so that a test can check that a draw took its bytes and no more.
inline constexpr std::uint8_t marker = 0x5A;

// The bytes of a game: `at` zeros, then `bytes`, then the marker.
inline std::vector<std::uint8_t> placed(std::size_t at, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> script(at, 0);
  script.insert(script.end(), bytes.begin(), bytes.end());
  script.push_back(marker);
  return script;
}

// Takes `count` bytes from each of `sources`, as draws before would.
template <class... sources>
void pass_over(std::size_t count, sources&... random) {
  for (std::size_t i = 0; i < count; ++i) {
    (random(), ...);
  }
}

// Every byte 0xFF: each pool draw takes the last member of its pool, and each shuffle step picks
// the position it stands on, so the order of composition stays visible. The size of each block
// it gives is added to `sizes` when there is one.
inline random_source all_ones(std::vector<std::size_t>* sizes = nullptr) {
  return random_source([sizes](std::span<std::uint8_t> out) {
    if (sizes != nullptr) {
      sizes->push_back(out.size());
    }
    std::fill(out.begin(), out.end(), 0xFF);
  });
}

// A source of seeded bytes, so that two sources give the same stream: a fast xorshift
// generator, eight bytes a step, cheap enough for a benchmark to leave out the kernel's time.
inline random_source seeded(std::uint64_t seed) {
  return random_source([x = seed](std::span<std::uint8_t> out) mutable {
    for (std::size_t at = 0; at < out.size(); at += sizeof x) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      std::memcpy(out.data() + at, &x, std::min(sizeof x, out.size() - at));
    }
  });
}
