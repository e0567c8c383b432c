// compose.hpp — the element list of one game, built from the word and the counts.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "generator/kinds.hpp"
#include "generator/pool_set.hpp"
#include "random/random_source.hpp"
#include "secrets/locked_pages.hpp"

// The element list `characters` of one game: at most one word of the user's, kept whole, and
// any number of single pool characters. Every element takes one byte of `elements`: a pool
// character stands as the byte its pool gives it (pool_set), and the word is represented by
// `word_marker`, which no pool holds. The marker is in `elements` exactly when `word` holds a
// word. The word is the answer as the console read it, not a copy; `elements` is secret_bytes so
// that even a short list lives in locked pages of its own, wiped when freed, and never inside the
// object. `spelled` is the pools' (pool_set::spelled): empty when each byte is its own character.
struct element_list {
  std::optional<std::string_view> word;
  secret_bytes elements;
  std::span<const std::string_view> spelled = {};
};

inline constexpr char word_marker = '\0';

// The list before the shuffle: the word first (when there is one), then the characters `wanted`
// of each kind in drawing_order (the letters, the digits, the symbols), each drawn uniformly from
// its pool in `pools`. A count of 0 or less draws none of its kind.
element_list compose(std::optional<std::string_view> word, const counts& wanted,
                     const pool_set& pools, random_source& random);
