// parse_count.cpp — the count rule, one code point at a time.
#include "generator/parse_count.hpp"

#include <limits>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

// Walks the answer one code point at a time, with `expect` holding what may come next. Digits are
// folded into `value` as they are met and the sign is applied at the end, so " -1_2 " gives -12.
std::optional<std::int64_t> parse_count(std::string_view answer) {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  enum class piece { leading_space, sign_or_digit, digit, digit_or_underscore, trailing_space };

  piece expect = piece::leading_space;
  bool negative = false;
  std::int64_t value = 0;
  for (std::size_t at = 0; at < answer.size();) {
    const utf8::decoded step = utf8::decode(answer.substr(at));
    if (!step.valid) {
      return std::nullopt;
    }
    const char32_t cp = step.cp;
    const int digit = unicode::decimal_digit_value(cp);
    // The first non-blank is not consumed here: the switch takes it in this same pass.
    if (expect == piece::leading_space && !unicode::is_white_space(cp)) {
      expect = piece::sign_or_digit;
    }
    switch (expect) {
      case piece::leading_space:
        break;
      case piece::sign_or_digit:
        if (cp == U'+' || cp == U'-') {
          negative = cp == U'-';
          expect = piece::digit;
          break;
        }
        [[fallthrough]];
      case piece::digit:
        if (digit < 0) {
          return std::nullopt;
        }
        [[fallthrough]];
      case piece::digit_or_underscore:
        if (digit >= 0) {
          // Tested before multiplying, so nothing overflows: after 922337203685477580 a 7 still
          // fits exactly, an 8 gives `largest`, and further digits leave it there.
          value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
          expect = piece::digit_or_underscore;
        } else if (cp == U'_') {
          // Demands a digit next, so `1__0` is refused.
          expect = piece::digit;
        } else if (unicode::is_white_space(cp)) {
          expect = piece::trailing_space;
        } else {
          return std::nullopt;
        }
        break;
      case piece::trailing_space:
        if (!unicode::is_white_space(cp)) {
          return std::nullopt;
        }
        break;
    }
    at += step.length;
  }
  // Only a digit or trailing whitespace may end a count.
  if (expect != piece::digit_or_underscore && expect != piece::trailing_space) {
    // Catches an empty or blank answer, a lone sign and a trailing underscore.
    return std::nullopt;
  }
  // `value` lies between 0 and `largest`, so negating it cannot overflow.
  return negative ? -value : value;
}
