// unicode.cpp — property lookups by binary search over the generated range tables.
#include "text/unicode.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

namespace unicode {

namespace {

// An inclusive range of code points, as the generated tables hold them.
struct code_point_range {
  char32_t first;
  char32_t last;
};

#include "text/unicode_tables.inc"

constexpr char32_t max_code_point = 0x10FFFF;

// The lookups below rely on this; the generator checks it too, but a hand edit would not.
constexpr bool sorted_and_apart(std::span<const code_point_range> table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].first > table[i].last || table[i].last > max_code_point) {
      return false;
    }
    if (i > 0 && table[i].first <= table[i - 1].last) {
      return false;
    }
  }
  return true;
}
static_assert(sorted_and_apart(other_or_separator_ranges));
static_assert(sorted_and_apart(decimal_digit_ranges));
static_assert(sorted_and_apart(white_space_ranges));

// The range holding `cp`, or nullptr: the last range starting at or before `cp`, if it reaches it.
constexpr const code_point_range* find(std::span<const code_point_range> table, char32_t cp) {
  const auto after = std::upper_bound(
      table.begin(), table.end(), cp,
      [](char32_t value, const code_point_range& range) { return value < range.first; });
  if (after == table.begin()) {
    return nullptr;
  }
  const code_point_range& range = *(after - 1);
  return cp <= range.last ? &range : nullptr;
}

// ASCII, what most answers and words are made of, is answered without a search: its only
// characters of those categories are the controls, the blank and DEL, and its only digits are
// 0 to 9.
constexpr bool ascii_is_other_or_separator(char32_t cp) {
  return cp <= U' ' || cp == 0x7F;
}
constexpr int ascii_decimal_digit_value(char32_t cp) {
  return cp >= U'0' && cp <= U'9' ? static_cast<int>(cp - U'0') : -1;
}

// The shortcuts must say what the tables say.
constexpr bool ascii_shortcuts_agree() {
  for (char32_t cp = 0; cp < 0x80; ++cp) {
    const code_point_range* digits = find(decimal_digit_ranges, cp);
    const int digit = digits == nullptr ? -1 : static_cast<int>((cp - digits->first) % 10);
    if (ascii_is_other_or_separator(cp) != (find(other_or_separator_ranges, cp) != nullptr) ||
        ascii_decimal_digit_value(cp) != digit) {
      return false;
    }
  }
  return true;
}
static_assert(ascii_shortcuts_agree());

}  // namespace

bool is_other_or_separator(char32_t cp) {
  if (cp < 0x80) {
    return ascii_is_other_or_separator(cp);
  }
  return cp > max_code_point || find(other_or_separator_ranges, cp) != nullptr;
}

int decimal_digit_value(char32_t cp) {
  if (cp < 0x80) {
    return ascii_decimal_digit_value(cp);
  }
  const code_point_range* range = find(decimal_digit_ranges, cp);
  return range == nullptr ? -1 : static_cast<int>((cp - range->first) % 10);
}

bool is_white_space(char32_t cp) {
  if (cp < 0x80) {
    return cp == U' ' || (cp >= U'\t' && cp <= U'\r');
  }
  return find(white_space_ranges, cp) != nullptr;
}

}  // namespace unicode
