// parse_count.hpp — reading a count (how many characters of a kind) from an answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Reads `answer` (UTF-8) as a count: optional whitespace, at most one sign "+" or "-" directly
// before the first digit, one or more decimal digits of any script (Unicode category Nd, with
// their digit values; a single "_" may stand between two digits), optional whitespace, and
// nothing else. Whitespace is exactly the Unicode White_Space characters. Returns the value, or
// nothing when the answer is no count (text that is not valid UTF-8 included).
//
// The value is exact however many digits the answer has: leading zeros never overflow, and a
// magnitude beyond what an int64 holds saturates at +-INT64_MAX instead of wrapping, so a huge
// positive count stays huge and a huge negative one stays negative.
std::optional<std::int64_t> parse_count(std::string_view answer);

// The largest count a count question accepts; a larger one is refused like a non-count.
inline constexpr std::int64_t max_count = 1'000'000;
