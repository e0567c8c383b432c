// lower_case.hpp — comparing an answer with a fixed lower-case word, ignoring its case.
#pragma once

#include <string_view>

// True when `answer`, lower-cased by the full Unicode mapping, equals `word`, an ASCII lower-case
// word. Only the ASCII capitals lower-case to ASCII letters alone (U+0130 becomes "i" and a
// combining dot), and no byte of a multi-byte UTF-8 sequence is ASCII, so folding the ASCII
// capitals of the bytes is the whole mapping here. Nothing is trimmed.
inline bool equals_lower_case(std::string_view answer, std::string_view word) {
  if (answer.size() != word.size()) {
    return false;
  }
  for (std::size_t i = 0; i < answer.size(); ++i) {
    char c = answer[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != word[i]) {
      return false;
    }
  }
  return true;
}
