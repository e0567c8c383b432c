// text_of.hpp — the bytes of a vector or a piece of characters as a string, to compare in a test.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "secrets/locked_pages.hpp"

template <class Allocator>
std::string text_of(const std::vector<char, Allocator>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The bytes of a piece, such as a password's, as a string.
inline std::string text_of(std::span<const char> piece) {
  return {piece.begin(), piece.end()};
}

// The bytes of `text`, to build an element list from a literal.
inline secret_bytes bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}
