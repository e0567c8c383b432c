// utf8.hpp — decoding UTF-8 text one code point at a time, and checking it is well formed.
#pragma once

#include <cstddef>
#include <string_view>

namespace utf8 {

// One decoded step: the code point and how many bytes it took. A byte that does not begin a
// well-formed sequence (a stray continuation byte, an overlong form, a surrogate, a value above
// U+10FFFF, a sequence cut short) decodes alone with `valid` false and `cp` set to that byte.
struct decoded {
  char32_t cp;
  std::size_t length;
  bool valid;
};

// Decodes the code point that starts at `text[0]`; `text` must not be empty.
decoded decode(std::string_view text);

// True when the whole of `text` is well-formed UTF-8.
bool is_valid(std::string_view text);

}  // namespace utf8
