// parse_count_fuzz.cpp — fuzz target: parse_count agrees with a plain reading of the count rule.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "generator/parse_count.hpp"
#include "reference_utf8.hpp"
#include "text/unicode.hpp"

namespace {

// The count rule read the plain way, on the whole decoded answer at once: trim White_Space at
// both ends, take one optional sign, split what is left at each "_" into groups that must be
// non-empty runs of Nd digits, and read the digits as one decimal number that saturates at the
// largest int64.
std::optional<std::int64_t> reference_count(std::string_view answer) {
  const std::optional<std::u32string> decoded = reference_decode(answer);
  if (!decoded) {
    return std::nullopt;
  }
  std::u32string_view text = *decoded;
  while (!text.empty() && unicode::is_white_space(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && unicode::is_white_space(text.back())) {
    text.remove_suffix(1);
  }
  bool negative = false;
  if (!text.empty() && (text.front() == U'+' || text.front() == U'-')) {
    negative = text.front() == U'-';
    text.remove_prefix(1);
  }
  std::string digits;
  std::size_t group = 0;
  for (const char32_t cp : text) {
    if (cp == U'_') {
      if (group == 0) {
        return std::nullopt;
      }
      group = 0;
      continue;
    }
    const int value = unicode::decimal_digit_value(cp);
    if (value < 0) {
      return std::nullopt;
    }
    digits.push_back(static_cast<char>('0' + value));
    ++group;
  }
  if (group == 0) {
    return std::nullopt;
  }
  digits.erase(0, digits.find_first_not_of('0'));
  constexpr std::uint64_t largest = std::numeric_limits<std::int64_t>::max();
  // Nineteen decimal digits always fit in 64 unsigned bits.
  std::uint64_t magnitude = digits.size() > 19 ? largest : 0;
  if (digits.size() <= 19) {
    for (const char digit : digits) {
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
    }
  }
  const auto value = static_cast<std::int64_t>(magnitude < largest ? magnitude : largest);
  return negative ? -value : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int64_t> count = parse_count(answer);
  const std::optional<std::int64_t> expected = reference_count(answer);
  fuzz_check(count.has_value() == expected.has_value(), "accepted exactly when the rule says so");
  fuzz_check(!count || *count == *expected, "the value is the value of the digits");
  return 0;
}
