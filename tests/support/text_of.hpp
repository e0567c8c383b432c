// text_of.hpp — the bytes of a vector of characters as a string, to compare them in a test.
#pragma once

#include <string>
#include <vector>

inline std::string text_of(const std::vector<char>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// A vector holding the bytes of `text`, to build an element list from a literal.
inline std::vector<char> bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}
