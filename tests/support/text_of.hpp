// text_of.hpp — the bytes of a vector of characters as a string, to compare them in a test.
#pragma once

#include <string>
#include <vector>

#include "secrets/locked_pages.hpp"

template <class Allocator>
std::string text_of(const std::vector<char, Allocator>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The bytes of `text`, to build an element list from a literal.
inline secret_bytes bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}
