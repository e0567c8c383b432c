// unicode.hpp — the few Unicode character properties the program needs, from built-in tables.
#pragma once

namespace unicode {

// True for the general categories Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs, and for every value above
// U+10FFFF.
bool is_other_or_separator(char32_t cp);

// The decimal digit value 0..9 of a character of category Nd, or -1 for any other value.
int decimal_digit_value(char32_t cp);

// True for the characters with the White_Space property.
bool is_white_space(char32_t cp);

}  // namespace unicode
