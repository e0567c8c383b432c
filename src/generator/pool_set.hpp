// pool_set.hpp — the pools one run draws its characters from, and the fixed ones of `kinds`.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "generator/kinds.hpp"

// The pools of one run, one for each kind in the order of `kinds`: each lists, in index order, the
// bytes that stand for its members in the element list, one byte a member, and a drawn index
// picks one of them. When every member of every pool is one byte (ASCII), the byte is the member
// itself and `spelled` is empty; otherwise the byte b (1 to 255) stands for the member
// spelled[b - 1], its UTF-8 text. No pool holds the word marker, '\0'. A pool may be empty only
// when its count is 0.
struct pool_set {
  std::array<std::string_view, kind_count> members;
  std::span<const std::string_view> spelled = {};
};

// The pools of `kinds`, which the dialogue draws from: each member its own byte.
inline constexpr pool_set fixed_pools = [] {
  pool_set pools{};
  for (std::size_t k = 0; k < kind_count; ++k) {
    pools.members[k] = kinds[k].pool;
  }
  return pools;
}();
