// compose.hpp — the element list of one game, built from the word and the counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "random/random_source.hpp"
#include "secrets/locked_pages.hpp"

// The element list `characters` of one game: at most one word of the user's, kept whole, and
// any number of single pool characters. Every element takes one byte of `elements`: a pool
// character stands as itself, and the word is represented by `word_marker`, which no pool
// holds. The marker is in `elements` exactly when `word` holds a word. The word is the answer
// as the console read it, not a copy; `elements` is secret_bytes so that even a short list lives
// in locked pages of its own, wiped when freed, and never inside the object.
struct element_list {
  std::optional<std::string_view> word;
  secret_bytes elements;
};

inline constexpr char word_marker = '\0';

// How many characters of each kind a password holds, in the order the questions ask for them.
struct counts {
  std::int64_t letters = 0;
  std::int64_t symbols = 0;
  std::int64_t numbers = 0;
};

// The list before the shuffle: the word first (when there is one), then the letters, then the
// digits, then the symbols `wanted`, each drawn uniformly from its pool. A count of 0 or less
// draws none of its kind.
element_list compose(std::optional<std::string_view> word, const counts& wanted,
                     random_source& random);
